#include "base/Codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "base/Boundary.h"

namespace korvane {
namespace {

// The code point glibc's iconv gives for one byte, or 0 when it has none.
unsigned IconvCodePoint(const char* encoding, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-32BE", encoding);
  EXPECT_NE(cd, (iconv_t)-1) << encoding;
  char in[1] = {char(byte)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return 0;
  return unsigned(out[0]) << 24 | unsigned(out[1]) << 16 | unsigned(out[2]) << 8 | out[3];
}

unsigned Decoded(const Codec& codec, unsigned char byte) {
  uint8_t low = 0xEE, high = 0xEE;
  EXPECT_EQ(codec.Decode(&byte, &low, &high), 1);
  return unsigned(high) * 256 + low;
}

TEST(Codec, SingleByteTablesMatchIconvApartFromTheListedExceptions) {
  struct Case {
    const Codec& codec;
    const char* iconvName;
    int zeroFrom, zeroTo;  // bytes that stand for no character here
  } cases[] = {
      {Cp1251Codec, "CP1251", 0x98, 0x98},
      {Cp866Codec, "CP866", -1, -1},
      {Koi8rCodec, "KOI8-R", -1, -1},
      {Iso8859_5Codec, "ISO-8859-5", 0x80, 0x9F},
  };
  for (const Case& c : cases) {
    for (int b = 0; b < 256; ++b) {
      unsigned expected = (b >= c.zeroFrom && b <= c.zeroTo) ? 0 : IconvCodePoint(c.iconvName, b);
      EXPECT_EQ(Decoded(c.codec, b), expected) << c.codec.Name << " byte " << b;
    }
  }
}

TEST(Codec, EncodeIsTheInverseAndGivesQuestionMarkOtherwise) {
  for (const Codec* codec : {&Cp1251Codec, &Cp866Codec, &Koi8rCodec, &Iso8859_5Codec}) {
    for (int b = 1; b < 256; ++b) {
      unsigned c = Decoded(*codec, b);
      if (c == 0) continue;
      char out = 0;
      EXPECT_EQ(codec->Encode(c >> 8, c & 0xFF, &out, 1), 1);
      EXPECT_EQ((unsigned char)out, b) << codec->Name;
    }
    char out = 0;
    codec->Encode(0x4E, 0x2D, &out, 1);  // a Chinese character
    EXPECT_EQ(out, '?');
    codec->Encode(0, 0, &out, 1);
    EXPECT_EQ(out, '?');
  }
}

TEST(Codec, FindCodecNames) {
  EXPECT_EQ(FindCodec("KOI8-R"), &Koi8rCodec);
  EXPECT_EQ(FindCodec("koi8-ru"), &Koi8rCodec);
  EXPECT_EQ(FindCodec("Microsoft-1251"), &Cp1251Codec);
  EXPECT_EQ(FindCodec("cp1251"), &Cp1251Codec);
  EXPECT_EQ(FindCodec("WINDOWS-1251"), &Cp1251Codec);
  EXPECT_EQ(FindCodec("cp866"), &Cp866Codec);
  EXPECT_EQ(FindCodec("iso8859-5"), &Iso8859_5Codec);
  EXPECT_EQ(FindCodec("iso-8859-5"), nullptr);
  EXPECT_EQ(FindCodec("utf-8"), nullptr);
  EXPECT_EQ(FindCodec(""), nullptr);
}

TEST(Codec, Utf8DecoderLengths) {
  struct Case {
    std::string bytes;
    unsigned code;
    int length;
  } cases[] = {
      {"A", 'A', 1},
      {"\xD0\x90", 0x410, 2},
      {std::string("\xD0\0", 2), '?', 1},
      {"\xD0" "A", '?', 2},
      {"\xE2\x80\x94", 0x2014, 3},
      {std::string("\xE2\0", 2), '?', 1},
      {std::string("\xE2\x80\0", 3), '?', 2},
      {"\xE2" "AB", '?', 3},
      {"\x80", '?', 1},
      {"\xF0\x9F\x98\x80", '?', 1},
      {"\xC0\x80", 0, 2},  // overlong forms are not rejected
  };
  for (const Case& c : cases) {
    std::string padded = c.bytes + std::string(4, '\0');
    uint8_t low, high;
    int length = Utf8Codec.Decode(reinterpret_cast<const unsigned char*>(padded.data()), &low, &high);
    EXPECT_EQ(length, c.length) << c.code;
    EXPECT_EQ(unsigned(high) * 256 + low, c.code);
  }
}

TEST(Codec, Utf8Encoder) {
  char out[3];
  EXPECT_EQ(Utf8Codec.Encode(0x04, 0x10, out, 3), 2);
  EXPECT_EQ(std::string(out, 2), "\xD0\x90");
  EXPECT_EQ(Utf8Codec.Encode(0x20, 0x14, out, 3), 3);
  EXPECT_EQ(std::string(out, 3), "\xE2\x80\x94");
  out[0] = 'x';
  EXPECT_EQ(Utf8Codec.Encode(0x20, 0x14, out, 2), 3);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(Utf8Codec.Encode(0x00, 0x41, out, 0), 0);
}

TEST(Utf8To1251, ConvertsAndLimits) {
  EXPECT_EQ(Utf8To1251Dup("\xE2\x80\x94\xE2\x84\x96\xE2\x82\xAC\xE2\x80\xA6"), "\x97\xB9\x88\x85");
  EXPECT_EQ(Utf8To1251Dup("\xD0\x90\xD1\x8F"), "\xC0\xFF");
  EXPECT_EQ(Utf8To1251Dup("caf\xC3\xA9"), "caf?");
  EXPECT_EQ(Utf8To1251Dup("\xF0\x9F\x98\x80"), "????");
  EXPECT_EQ(Utf8To1251Dup(nullptr), "");
  char buffer[8] = "zzzzzzz";
  EXPECT_EQ(Utf8To1251(buffer, 4, "abcdef"), 3);
  EXPECT_EQ(std::string(buffer), "abc");
  char untouched[2] = {'q', 'q'};
  EXPECT_EQ(Utf8To1251(untouched, 0, "abc"), 0);
  EXPECT_EQ(untouched[0], 'q');
}

TEST(Boundary, Cp1251AndUtf8RoundTrip) {
  EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2 1"), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 1");
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8("\xC0\x97\xB9")), "\xC0\x97\xB9");
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "?");
  EXPECT_EQ(JoinName("/base/0001/", "\xC0.txt"), "/base/0001/\xD0\x90.txt");
}

}  // namespace
}  // namespace korvane
