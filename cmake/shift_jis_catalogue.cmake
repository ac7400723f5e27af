# Writes a catalogue of texts (console/catalogue/*.texts, UTF-8) again with
# its Japanese in Shift_JIS, each byte of a non-ASCII character written as a
# \xNN escape, so that the compiler puts in exactly these bytes whatever its
# own character sets. Run at build time:
#   cmake -DICONV=... -DINPUT=ja.texts -DOUTPUT=ja_shift_jis.texts -P shift_jis_catalogue.cmake
# A character that Shift_JIS (code page 932) does not hold fails the build.
cmake_minimum_required(VERSION 3.20)

get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP932 INPUT_FILE "${INPUT}"
                OUTPUT_FILE "${OUTPUT}.converted" ERROR_VARIABLE failure RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${INPUT}: not convertible to Shift_JIS: ${failure}")
endif()
file(READ "${OUTPUT}.converted" hex HEX)
file(REMOVE "${OUTPUT}.converted")

# The second byte of a double-byte character can be a quote or a backslash
# (0x5C), so every byte of one is escaped. An escape swallows every hex
# digit after it: an ASCII hex digit right after one starts a new literal.
set(text "// Written by the build from ${INPUT}: do not edit.\n")
string(LENGTH "${hex}" length)
set(at 0)
set(escaped FALSE)
while(at LESS length)
  string(SUBSTRING "${hex}" ${at} 2 byte)
  math(EXPR at "${at} + 2")
  math(EXPR value "0x${byte}")
  if(value GREATER_EQUAL 128)
    string(APPEND text "\\x${byte}")
    if((value GREATER_EQUAL 129 AND value LESS_EQUAL 159) OR value GREATER_EQUAL 224)
      string(SUBSTRING "${hex}" ${at} 2 trail)
      math(EXPR at "${at} + 2")
      string(APPEND text "\\x${trail}")
    endif()
    set(escaped TRUE)
  else()
    string(ASCII ${value} character)
    if(escaped AND character MATCHES "^[0-9A-Fa-f]$")
      string(APPEND text "\"\"")
    endif()
    string(APPEND text "${character}")
    set(escaped FALSE)
  endif()
endwhile()

# Rewritten only when changed, so that nothing recompiles for nothing.
file(WRITE "${OUTPUT}.new" "${text}")
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
