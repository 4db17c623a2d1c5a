/*
 * Checks how account codes are laid out in four boxes of 4, 3, 3 and 3 digits, for a new sibling,
 * a new child or an existing code, and how the boxes are joined back. shown prints each box with a
 * dash when it is disabled and in brackets when it is highlighted. One string therefore covers the
 * boxes' text, state and focus.
 */
#include "accounts/account_codes.h"

#include <gtest/gtest.h>

namespace accounts {
namespace {

// Readable boxes in failures: "1001|010|-|-" with the highlighted box in
// brackets and disabled boxes as "-" (or "-text").
std::string shown(const CodeBoxes& b) {
    std::string out;
    for (int i = 0; i < kCodeBoxCount; ++i) {
        if (i) out += '|';
        std::string t = b.text[i].toStdString();
        if (!b.enabled[i]) t = "-" + t;
        // The brackets go around the dash, so a disabled, highlighted box prints as [-text].
        if (b.highlighted == i) t = "[" + t + "]";
        out += t;
    }
    return out;
}

struct CodeCase {
    const char* code;
    const char* boxes;
};

TEST(AccountCodes, FurtherSiblingTakesHighestPlusOneInItsOwnGroup) {
    const CodeCase table[] = {
        {"1002", "[1003]|-|-|-"},
        {"9999", "[10000]|-|-|-"},
        {"1001009", "1001|[010]|-|-"},
        {"1001999", "1001|[000]|-|-"},  // no carry into the parent's digits
        {"1122001003", "1122|001|[004]|-"},
        {"1122001003009", "1122|001|003|[010]"},
        {"", "|||"},      // no sibling
        {"10011", "|||"},  // a length that is no group's
    };
    // The code's last group is raised by one. 999 wraps to 000 without carrying into the parent,
    // and only the top group can grow, as 9999 becomes 10000.
    for (const auto& c : table) EXPECT_EQ(shown(sibling_code_boxes(c.code)), c.boxes) << c.code;
}

TEST(AccountCodes, ChildFollowsHighestChildOrStartsAt001UnderLockedParent) {
    struct Case {
        std::optional<QString> highest_child;
        const char* parent;
        const char* boxes;
    };
    // With no child, the parent's groups are locked and the next group starts at 001. With a
    // highest child, that child's last group is raised by one. A result that exists but fills
    // nothing differs from no result, so each case asserts the optional first.
    const Case table[] = {
        {std::nullopt, "1002", "-1002|[001]|-|-"},
        {std::nullopt, "1002001", "-1002|-001|[001]|-"},
        {std::nullopt, "1002001002", "-1002|-001|-002|[001]"},
        {QString("1002003"), "1002", "-1002|[004]|-|-"},
        {QString("1002003009"), "1002003", "-1002|-003|[010]|-"},
        {QString("1002003004999"), "1002003004", "-1002|-003|-004|[000]"},
        {QString("1002"), "1002", "|||"},  // a child code of the top length fills nothing
        {QString(""), "1002", "|||"},
        {std::nullopt, "", "|||"},
    };
    for (const auto& c : table) {
        const auto boxes = child_code_boxes(c.highest_child, c.parent);
        ASSERT_TRUE(boxes) << c.parent;
        EXPECT_EQ(shown(*boxes), c.boxes) << c.parent;
    }
}

TEST(AccountCodes, FirstChildOfThirteenDigitParentHasNoCode) {
    // A 13-digit parent has no group left for a child, so the result is absent rather than a set
    // of blank boxes.
    EXPECT_FALSE(child_code_boxes(std::nullopt, "1002001002003"));
    // A child that exists still gets its next sibling's code.
    EXPECT_TRUE(child_code_boxes(QString("1002001002003"), "1002001002"));
}

TEST(AccountCodes, ExistingCodeSplitIntoEditableGroups) {
    const CodeCase table[] = {
        {"1002", "[1002]|-|-|-"},
        {"1002001", "1002|[001]|-|-"},
        {"1002001002", "1002|001|[002]|-"},
        {"1002001002003", "1002|001|002|[003]"},
        {"100200", "|||"},
    };
    // Only the code's last group is highlighted. Earlier groups stay editable and later ones are
    // disabled. A six-digit code matches no group length and leaves every box empty.
    for (const auto& c : table) EXPECT_EQ(shown(existing_code_boxes(c.code)), c.boxes) << c.code;
}

TEST(AccountCodes, JoinedCodeTrimsEachBox) {
    // Each box is trimmed before joining, so empty boxes add nothing.
    EXPECT_EQ(joined_code({" 1002", "001 ", "", ""}), "1002001");
    EXPECT_EQ(joined_code({"", "", "", ""}), "");
}

}  // namespace
}  // namespace accounts
