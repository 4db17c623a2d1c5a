#pragma once
// A text box holding a folder: releasing the left mouse button on it opens
// the folder browser titled "默认保存目录" (through platform/ui), and a chosen
// folder replaces the text and is announced by folder_chosen. Cancelling
// changes nothing. A disabled box gets no clicks and so opens nothing.
#include <QLineEdit>

namespace shell {

class FolderEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void folder_chosen(const QString& folder);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace shell
