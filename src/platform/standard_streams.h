// The program's standard input and output as the game sees them: a byte
// source, a byte sink and the form the texts must go out in. Everything
// that depends on the operating system (terminals and consoles, pipes and
// files, line ends, the message for a failed write) sits behind this one
// interface, with one implementation file per system, chosen by the build.

#pragma once

#include <memory>
#include <optional>

#include "console/byte_stream.h"
#include "console/console_game.h"
#include "console/game_events.h"
#include "console/texts.h"
#include "model/random_source.h"

namespace pelsor {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // Reads standard input as bytes; the end of input (or a read error) is a
  // read of 0 bytes, and stays so.
  virtual ByteSource& input() = 0;

  // Writes texts in the form texts() gives to standard output, each "\n" as
  // the system's line end. Whatever was written is out before input() next
  // waits.
  virtual ByteSink& output() = 0;

  // Writes to standard error, bytes as they are but for each "\n" as the
  // system's line end. For the messages that say what went wrong, in the
  // form messageTexts() gives.
  virtual ByteSink& errors() = 0;

  // The game's texts, in `language`, in the form that output() shows: on a
  // pipe or a file the Japanese goes out in Shift_JIS.
  virtual TextForms texts(Language language) const = 0;

  // The texts in the form the user's terminal shows, even where output()
  // is a pipe: for --help, which is read through a pager or a file.
  virtual TextForms messageTexts(Language language) const = 0;

  // The texts in the form errors() shows: for the messages on standard
  // error. As messageTexts() unless standard error shows text otherwise.
  virtual TextForms errorTexts(Language language) const { return messageTexts(language); }

  // The language of the user's locale, where it names one: --help speaks
  // it when --lang does not say.
  virtual std::optional<Language> localeLanguage() const { return std::nullopt; }

  // Where the full rules are for a player here.
  virtual RulesAt rulesAt() const { return RulesAt::ManualPage; }

  // Where the cursor stands on the screen when input() ends at a question.
  virtual CursorAtEndOfInput cursorAtEndOfInput() const = 0;

  // Today's date in UTC, from the system's clock: the day of --seed=today.
  virtual CivilDate todayInUtc() const = 0;

  // Waits a moment before an answer of the computer is shown, where a
  // person watches the game (the web page); returns at once elsewhere.
  virtual void pauseBeforeComputerAnswer() {}

  // Where the game's events go, for a front end that shows the game as more
  // than text (the web page's board); none where only the text is shown.
  virtual GameEvents* events() { return nullptr; }

  // Writes one line on standard error saying why output() failed, with
  // `messages`' words (texts::kMessageCannotWrite).
  // REQUIRES: a write to output() has failed.
  virtual void reportOutputError(const TextForms& messages) = 0;
};

// Binds the process's standard input and output. Call once.
std::unique_ptr<StandardStreams> openStandardStreams();

}  // namespace pelsor
