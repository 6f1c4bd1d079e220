// The listing reader: what it plays and what it refuses.
#include <gtest/gtest.h>

#include "listing.h"
#include "listings.h"

namespace {

using listings::line300;
using play::read_listing;

// The pairs are turned into plain int pairs so that EXPECT_EQ can compare them with
// listings::Pairs and print them.
std::vector<std::pair<int, int>> pairs_of(const play::Tune &t) {
  std::vector<std::pair<int, int>> v;
  for (const play::Pair &p : t.pairs)
    v.emplace_back(p.pitch, (int)p.duration);
  return v;
}

// cut_short is the flag the reader must set when the listing lacks its ending.
struct Good {
  const char *name;
  std::string text;
  listings::Pairs pairs;
  bool cut_short;
};

// A single -1 in pitch position ends the tune. Lines are taken in number order, and a repeated
// number keeps the later line. Lines without "data" and items after the end are not read. A
// listing with no -1 is cut short, and a broken last line is dropped, while a complete last line
// needs no line end.
TEST(Listing, Plays) {
  const Good cases[] = {
      {"one line", line300("3349,10,4095,4,-1,-1"), {{3349, 10}, {4095, 4}}, false},
      {"empty tune", line300("-1,-1"), {}, false},
      {"byte-order mark", "\xEF\xBB\xBF" "300 data 1,2,-1\r\n", {{1, 2}}, false},
      {"LF line ends", "300 data 1,2\n310 data 3,4,-1,-1\n", {{1, 2}, {3, 4}}, false},
      {"lines in number order", "310 data 3,4,-1,-1\r\n300 data 1,2\r\n", {{1, 2}, {3, 4}}, false},
      {"later line of a number stands", "300 data 1,2,-1\r\n300 data 5,6,-1\r\n", {{5, 6}}, false},
      {"blanks, signs, case", "300 DATA  +7 , 0012 ,\t0,65535, -1\r\n", {{7, 12}, {0, 65535}}, false},
      {"routine lines not read", "250 SOUND; PITCH G,DURATION 2\r\n300 data 9,9,-1\r\n",
       {{9, 9}},
       false},
      {"items after the end not read", "300 data 1,2,-1,x\r\n310 data junk\r\n", {{1, 2}}, false},
      {"last line without its end, whole", "300 data 1,2,-1,-1", {{1, 2}}, false},
      // As a failed midibas run leaves it: the last line broken off.
      {"broken mid-number", "300 data 1,2\r\n310 data 3,4,38", {{1, 2}}, true},
      {"broken after CR", "300 data 1,2\r\n310 data 3,4\r", {{1, 2}}, true},
      {"broken in the number", "300 data 1,2\r\n31", {{1, 2}}, true},
      {"cut at a line end", "300 data 1,2\r\n310 data 3,4\r\n", {{1, 2}, {3, 4}}, true},
  };
  for (const Good &c : cases) {
    play::ReadResult r = read_listing(c.text);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error.what;
    EXPECT_EQ(pairs_of(r.tune), c.pairs) << c.name;
    EXPECT_EQ(r.tune.cut_short, c.cut_short) << c.name;
  }
}

TEST(Listing, CutShortNamesItsLastCompleteLine) {
  std::string whole = listings::make(listings::Pairs(60, {3503, 9}));
  play::ReadResult r = read_listing(whole.substr(0, 512));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.tune.cut_short);
  EXPECT_EQ(r.tune.last_line, "310");
  EXPECT_EQ(r.tune.pairs.size(), 38u);
}

// line holds the number of the faulty line, or is empty when the fault belongs to no single line.
struct Bad {
  std::string text;
  const char *line;
  const char *what;
};

// Huge numbers count as out of range rather than not whole. A blank inside a number ("2 0") is
// refused, though blanks around an item are accepted.
TEST(Listing, Refuses) {
  const Bad cases[] = {
      {"", "", "no DATA line"},
      {ROUTINE, "", "no DATA line"},
      {std::string(ROUTINE) + "300 da", "", "no complete DATA line: the listing is cut short"},
      {line300("3349,1O,-1"), "300", "\"1O\" is not a whole number"},
      {line300("3349,10,,-1"), "300", "\"\" is not a whole number"},
      {line300("1.5,10,-1"), "300", "\"1.5\" is not a whole number"},
      {line300("3349,10") + "310 data 3349, 2 0,-1\r\n", "310", "\"2 0\" is not a whole number"},
      {line300("4096,10,-1"), "300", "pitch \"4096\" is outside 0 to 4095"},
      {line300("-2,10,-1"), "300", "pitch \"-2\" is outside 0 to 4095"},
      {line300("99999999999999999999,1,-1"), "300",
       "pitch \"99999999999999999999\" is outside 0 to 4095"},
      {line300("3349,0,-1"), "300", "duration \"0\" is outside 1 to 65535"},
      {line300("3349,65536,-1"), "300", "duration \"65536\" is outside 1 to 65535"},
      {line300("3349,10,3349,-1,-1"), "300",
       "\"-1\" stands where a duration belongs: an odd number of items before the end"},
      {line300("3349,10,3349"), "300",
       "pitch \"3349\" has no duration: an odd number of items"},
      // A fault on a complete line stands even when the last one is broken.
      {line300("x,1") + "310 data 1,", "300", "\"x\" is not a whole number"},
  };
  for (const Bad &c : cases) {
    play::ReadResult r = read_listing(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error.line, c.line) << c.what;
    EXPECT_EQ(r.error.what, c.what);
  }
}

}  // namespace
