#include "params/mapping_set_slot.h"

#include <gtest/gtest.h>

#include <string>

using namespace qndl;

namespace {

class TextSet : public IMappingSet {
public:
    explicit TextSet(std::string t) : text(std::move(t)) {}
    std::unique_ptr<IMappingSet> clone() const override { return std::make_unique<TextSet>(*this); }
    bool sameAs(const IMappingSet& other) const override {
        auto* o = dynamic_cast<const TextSet*>(&other);
        return o && o->text == text;
    }
    std::string text;
};

}  // namespace

TEST(MappingSetSlot, CopiesAreDeepAndCompareByContent) {
    MappingSetSlot empty, other;
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty == other);

    MappingSetSlot a;
    a.assign(TextSet("Full-featured"));
    EXPECT_FALSE(a == empty);
    EXPECT_FALSE(empty == a);

    MappingSetSlot b = a;
    ASSERT_NE(b.get(), nullptr);
    EXPECT_NE(b.get(), a.get());
    EXPECT_TRUE(a == b);
    static_cast<TextSet*>(b.get())->text = "Minimal";
    EXPECT_FALSE(a == b);
    EXPECT_EQ(static_cast<const TextSet*>(a.get())->text, "Full-featured");

    b = empty;
    EXPECT_TRUE(b.empty());
    b.reset(std::make_unique<TextSet>("Full-featured"));
    EXPECT_TRUE(a == b);
}
