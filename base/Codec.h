#pragma once
// Character codecs for the Cyrillic encodings, the parser's hook for encodings it
// does not know, and the conversion of the parser's UTF-8 into Windows-1251.

#include <expat.h>

#include <cstdint>
#include <string_view>

#include "base/Text.h"

namespace korvane {

struct Codec {
  const char* Name;
  // Writes the bytes of code point high*256+low into out when size allows;
  // returns how many bytes the character needs.
  int (*Encode)(uint8_t high, uint8_t low, char* out, int size);
  // Reads one character at in; returns how many bytes it used.
  int (*Decode)(const unsigned char* in, uint8_t* low, uint8_t* high);
};

extern const Codec Cp1251Codec;
extern const Codec Cp866Codec;
extern const Codec Iso8859_5Codec;
extern const Codec Koi8rCodec;
extern const Codec Utf8Codec;

// The codec of an encoding name (ASCII case ignored), or nullptr.
const Codec* FindCodec(std::string_view name);

// Installed on every parser: gives expat a byte map for the Cyrillic code pages.
int XMLCALL UnknownEncodingHandler(void* data, const XML_Char* name, XML_Encoding* info);

// Converts NUL-terminated UTF-8 into at most size - 1 Windows-1251 bytes and a NUL;
// returns the number of bytes stored without the NUL.
int Utf8To1251(char* dest, int size, const char* source);

// A Windows-1251 copy of a UTF-8 text; an absent source gives the empty text.
Text Utf8To1251Dup(const char* source);

}  // namespace korvane
