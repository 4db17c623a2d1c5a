#include <gtest/gtest.h>

#include "shell/compaction.h"

using namespace shell;

namespace {

TEST(CompactionMessages, OneForEachResult) {
    EXPECT_EQ(compaction_message(0), "压缩成功！");
    EXPECT_EQ(compaction_message(1), "对不起，创建系统对象失败！");
    EXPECT_EQ(compaction_message(2), "对不起，您所选定文件格式错误");
    EXPECT_EQ(compaction_message(3), "对不起，请先关闭数据库");
}

}  // namespace
