/*
 * Drains the queue in order, handing each event to every subscribed receiver.
 */
#include "server/memory_bus.h"

namespace pelsor::server {

void MemoryBus::deliver() {
  while (!pending_.empty()) {
    // Taken off the queue before the receivers run, since a receiver may publish and push onto it.
    const BusEvent event = std::move(pending_.front());
    pending_.pop_front();
    for (const Receiver& receiver : receivers_) receiver(event);
  }
}

}  // namespace pelsor::server
