// Standard streams in a web page (WebAssembly, built with emscripten). The
// page's terminal (web/) edits each line as a terminal in canonical mode
// does, and hands the game the whole lines typed (or pasted) since its last
// read, or what was typed before Ctrl-D; it shows what the game writes, in
// UTF-8. The game's reads wait for the page without blocking it:
// emscripten's Asyncify unwinds the game's stack at a read and rewinds it
// when the input comes.
//
// The page gives the module (Module.page) three functions:
//   readLine(capacity): a promise of a Uint8Array of at most `capacity`
//     bytes, empty at the end of input;
//   write(bytes): shows a Uint8Array of UTF-8 text, a view of the game's
//     memory that is valid during the call only (a copy would cost more than
//     the rest of a turn);
//   close(): the game is over (its streams close as the program ends);
//   pause(), optional: a promise, resolved when the computer's next answer
//     may be shown.

#include <emscripten.h>

#include "platform/standard_streams.h"

namespace pelsor {

namespace {

// The next input, copied into `buffer`; 0 at the end of input.
// The memory may grow while the page waits, so HEAPU8 is taken after it.
EM_ASYNC_JS(int, readFromPage, (char* buffer, int capacity), {
  const bytes = await Module["page"]["readLine"](capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, writeToPage, (const char* bytes, int size),
      { Module["page"]["write"](HEAPU8.subarray(bytes, bytes + size)); });

EM_JS(void, closePage, (), { Module["page"]["close"](); });

// The page chooses how long to pause, if at all (not under reduced motion).
EM_ASYNC_JS(void, pauseOnPage, (), {
  const pause = Module["page"]["pause"];
  if (pause) await pause();
});

class PageSource : public ByteSource {
 public:
  bool echoesOnScreen() const override { return true; }

  std::size_t read(char* buffer, std::size_t capacity) override {
    const int count = readFromPage(buffer, static_cast<int>(capacity));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }
};

class PageSink : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    writeToPage(bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
};

class WebStandardStreams : public StandardStreams {
 public:
  ~WebStandardStreams() override { closePage(); }

  ByteSource& input() override { return input_; }
  ByteSink& output() override { return output_; }
  // The page shows the messages in its terminal.
  ByteSink& errors() override { return output_; }
  TextForms texts(Language language) const override { return TextForms(Encoding::Utf8, language); }
  TextForms messageTexts(Language language) const override { return texts(language); }
  // The terminal's Ctrl-D moves nothing, as on a POSIX terminal.
  CursorAtEndOfInput cursorAtEndOfInput() const override {
    return CursorAtEndOfInput::AfterQuestion;
  }
  void pauseBeforeComputerAnswer() override { pauseOnPage(); }
  // Showing text on the page cannot fail.
  void reportOutputError() override {}

 private:
  PageSource input_;
  PageSink output_;
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
  return std::make_unique<WebStandardStreams>();
}

}  // namespace pelsor
