// The value holders: what they keep, copy and compare.
#include <gtest/gtest.h>

#include "test_types.h"

namespace bond_test {
namespace {

// Reading a maybe that holds nothing throws, and once 0.0 is assigned it differs from an empty
// maybe, so nothing and zero stay distinct.
TEST(ValueTypes, MaybeNothingThrowsOnRead) {
  bond::maybe<double> m;
  EXPECT_TRUE(m.is_nothing());
  try {
    (void)m.value();
    FAIL();
  } catch (const bond::CoreException& e) {
    EXPECT_STREQ(e.what(), "Field value is 'nothing'");
  }
  m = 0.0;
  EXPECT_FALSE(m.is_nothing());
  EXPECT_NE(m, bond::maybe<double>());
}

TEST(ValueTypes, NullableOfStructCopiesDeeply) {
  Containers a;
  a.opt_inner.set().s = "x";
  // The copy gets its own Inner, so changing b leaves a's "x" untouched.
  Containers b = a;
  b.opt_inner.value().s = "y";
  EXPECT_EQ(a.opt_inner.value().s, "x");
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
  // value() on an empty nullable throws.
  EXPECT_THROW((void)Containers{}.opt_inner.value(), bond::CoreException);
}

TEST(ValueTypes, BlobSharesStorageAndComparesBytes) {
  bond::blob whole("abcdef", 6);
  // range(offset, length) gives a view into the same storage, so its data pointer is two bytes in.
  bond::blob middle = whole.range(2, 3);
  EXPECT_EQ(std::string(middle.content(), middle.size()), "cde");
  EXPECT_EQ(middle.data(), whole.data() + 2);
  // Equality compares the bytes, not the storage.
  EXPECT_EQ(middle, bond::blob("cde", 3));
  // Offset 5 plus length 2 passes the end of six bytes, so this throws.
  EXPECT_THROW(whole.range(5, 2), bond::CoreException);
}

TEST(ValueTypes, OutputBufferBlobSurvivesLaterWrites) {
  // The small starting capacity of 4 forces the buffer to grow during the later writes.
  bond::OutputBuffer output(4);
  output.Write("abc", 3);
  bond::blob first = output.GetBuffer();
  for (int i = 0; i < 1000; ++i) output.Write(uint8_t('z'));
  // The blob taken before the growth still reads "abc".
  EXPECT_EQ(std::string(first.content(), first.size()), "abc");
  EXPECT_EQ(output.size(), 1003u);
}

}  // namespace
}  // namespace bond_test
