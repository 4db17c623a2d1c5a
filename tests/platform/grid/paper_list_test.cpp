/*
 * Checks that paper_list holds 130 "code: name" entries, from code 0 up to 1117 with some codes
 * skipped, and that paper_code reads an entry's code back.
 */
#include <gtest/gtest.h>


#include "platform/grid/grid_print.h"

using namespace platform::grid;

TEST(PaperList, HoldsTheSharedPapersWithTheirCodes) {
    const QStringList& papers = paper_list();
    ASSERT_EQ(papers.size(), 130);
    EXPECT_EQ(papers.first(), "0: #默认纸");
    EXPECT_EQ(papers[2], "2: #A4纸: (210x297毫米)");
    EXPECT_EQ(papers[16], "16: #对开纸: (216x330毫米)");
    EXPECT_EQ(papers.last(), "1117: 458x324");
    // These codes are absent, so the list's codes are not consecutive.
    for (const char* missing : {"1009: ", "1047: ", "1048: ", "1089: "})
        EXPECT_FALSE(papers.join('|').contains(QString::fromUtf8(missing))) << missing;

    // The code is the leading digits: "12.9: x" gives 12, a bare "7" gives 7, and text without
    // them gives 0.
    const std::pair<const char*, int> codes[] = {
        {"2: #A4纸: (210x297毫米)", 2}, {"1117: 458x324", 1117}, {"7", 7}, {"纸", 0}, {"", 0}, {"12.9: x", 12}};
    for (const auto& [item, code] : codes) EXPECT_EQ(paper_code(QString::fromUtf8(item)), code) << item;
}
