/*
 * Builds the fixed-size, always-on-top tool window with one left-aligned label filling it, which
 * the caller reaches through 标签1.
 */
#include "shell/windows/exit_prompt.h"

#include <QLabel>

namespace shell {

退出提示::退出提示(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("退出提示"));
    setWindowTitle(QStringLiteral("退出提示"));
    setFixedSize(496, 37);
    标签1 = new QLabel(QStringLiteral("正在处理数据,如在优盘上运行暂时不要插拔优盘,以防数据丢失!"), this);
    标签1->setObjectName(QStringLiteral("标签1"));
    标签1->setGeometry(8, 0, 480, 37);
    标签1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}

}  // namespace shell
