/*
 * On a left-button release, asks for a folder starting from the box's text. A chosen folder
 * replaces the text and is signalled; an empty answer changes nothing.
 */
#include "shell/windows/folder_edit.h"

#include <QMouseEvent>

#include "platform/ui/ui.h"

namespace shell {

void FolderEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QString folder = platform::ui::choose_folder(this, QStringLiteral("默认保存目录"), text());
    if (folder.isEmpty()) return;
    setText(folder);
    emit folder_chosen(folder);
}

}  // namespace shell
