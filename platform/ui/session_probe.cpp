/*
 * Serves line-based JSON queries on a local socket so that a client outside the process can read
 * the visible windows, their controls, grid cells and item-view items with screen rectangles, and
 * a count of mouse presses. install_session_probe installs the press filter and the server only
 * when the environment names a socket path. Each line read from a client goes through answer,
 * which parses it, dispatches on its op field and writes one compact JSON reply line. Windows and
 * controls are found again by the window id and the object name that a windows reply gave. Replies
 * carry ok, and failures also carry an error text.
 */
#include "platform/ui/session_probe.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "platform/grid/grid_view.h"

namespace platform::ui {
namespace {

// Mouse-button presses the program has read from the X server, counted as
// they arrive (before a modal window may drop them). A window manager that
// grabs the pointer on a click hands the click on only when it gets round to
// it, while keys typed meanwhile reach the program at once; the session waits
// for this count after a click, so that what it types next comes after it.
// (The press, not the release: a double-click that closes its window leaves
// the last release to nobody.)
class PressCounter : public QAbstractNativeEventFilter {
public:
    // Counts core X button presses and input-extension presses whose device differs from their
    // source. It returns false, so every event still goes on to Qt.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* bytes = static_cast<const unsigned char*>(message);
        // The top bit of an X event code marks an event sent by another client; masking it off
        // counts those presses too.
        const int kind = bytes[0] & 0x7f;
        constexpr int kButtonPress = 4, kGenericEvent = 35, kInputButtonPress = 4;
        // Bytes 8 and 9 hold the generic event's own type, low byte first, the same way the device
        // and source fields are read.
        if (kind == kButtonPress) ++presses;
        // An input-extension press comes twice: from the device itself and
        // through the master pointer (device and source differ), and only the
        // master's is held by the window manager's grab and makes the widget's
        // click. Its device is at byte 10, its source at byte 56 of the event as
        // the X library lays it out.
        else if (kind == kGenericEvent && (bytes[8] | bytes[9] << 8) == kInputButtonPress &&
                 (bytes[10] | bytes[11] << 8) != (bytes[56] | bytes[57] << 8))
            ++presses;
        return false;
    }
    // Only grows, from the first native event after installation on; the presses op replies with
    // it.
    qint64 presses = 0;
};

// One counter for the whole program, so the filter that is installed and the count that is replied
// are the same object.
PressCounter& press_counter() {
    static PressCounter counter;
    return counter;
}

// Writes a rectangle as the keys x, y, w and h; callers pass screen coordinates.
void put_rect(QJsonObject& o, const QRect& global) {
    o["x"] = global.x();
    o["y"] = global.y();
    o["w"] = global.width();
    o["h"] = global.height();
}

// The widget's rectangle on the screen: its top-left corner mapped to global coordinates, with its
// own size.
QRect global_rect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Moves a rectangle given in a viewport's coordinates onto the screen and keeps its size.
QRect viewport_to_global(const QWidget* viewport, const QRect& r) {
    return QRect(viewport->mapToGlobal(r.topLeft()), r.size());
}

// The text a person would read off a widget, tried class by class in this order. Text edits are
// cut to 2000 characters. A window of no listed kind gives its title, and anything else gives the
// empty text.
QString text_of(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText().left(2000);
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText().left(2000);
    if (w->isWindow()) return w->windowTitle();
    return QString();
}

// The visible, non-separator actions of a menu bar or menu, each with its name, text, enabled
// state and screen rectangle from the action's geometry; any other widget gives an empty array.
QJsonArray actions_of(const QWidget* w) {
    QJsonArray out;
    auto add = [&](QAction* a, const QRect& local) {
        if (!a->isVisible() || a->isSeparator()) return;
        QJsonObject o;
        o["name"] = a->objectName();
        o["text"] = a->text();
        o["enabled"] = a->isEnabled();
        put_rect(o, QRect(w->mapToGlobal(local.topLeft()), local.size()));
        out.append(o);
    };
    if (auto* bar = qobject_cast<const QMenuBar*>(w))
        for (QAction* a : bar->actions()) add(a, bar->actionGeometry(a));
    if (auto* menu = qobject_cast<const QMenu*>(w))
        for (QAction* a : menu->actions()) add(a, menu->actionGeometry(a));
    return out;
}

// Builds one control's JSON: common fields first, then fields for each kind the widget belongs to.
// Some keys are shared: current is the current row for an item view, the current index for a combo
// box and the selected tab for a tab bar.
QJsonObject control(const QWidget* w) {
    QJsonObject o;
    o["name"] = w->objectName();
    o["class"] = QString::fromLatin1(w->metaObject()->className());
    o["text"] = text_of(w);
    put_rect(o, global_rect(w));
    o["enabled"] = w->isEnabled();
    o["visible"] = w->isVisible();
    o["focus"] = QApplication::focusWidget() == w;
    // checked appears only for checkable buttons and group boxes, so its absence means the control
    // cannot be checked.
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) o["checked"] = b->isChecked();
    if (auto* g = qobject_cast<const QGroupBox*>(w); g && g->isCheckable()) o["checked"] = g->isChecked();
    // A grid reports its size from the data source (0 by 0 without one), the cursor cell, whether
    // a cell is being edited, and its viewport's screen rectangle.
    if (auto* grid = qobject_cast<const platform::grid::GridView*>(w)) {
        auto* ds = grid->data_source();
        o["rows"] = ds ? ds->row_count() : 0;
        o["columns"] = ds ? ds->column_count() : 0;
        o["cursor_row"] = grid->cursor_row();
        o["cursor_column"] = grid->cursor_column();
        o["editing"] = grid->editing();
        QJsonObject viewport;  // where the cells show, on the screen
        put_rect(viewport, global_rect(grid->viewport()));
        o["viewport"] = viewport;
    }
    if (auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()) {
        // Counts only the rows directly under the root index; current is -1 when there is no
        // current index.
        o["count"] = view->model()->rowCount(view->rootIndex());
        o["current"] = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    }
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        o["count"] = combo->count();
        o["current"] = combo->currentIndex();
    }
    if (qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w)) o["actions"] = actions_of(w);
    if (auto* bar = qobject_cast<const QTabBar*>(w)) {
        QJsonArray tabs;
        for (int i = 0; i < bar->count(); ++i) {
            QJsonObject t;
            t["text"] = bar->tabText(i);
            t["enabled"] = bar->isTabEnabled(i);
            const QRect r = bar->tabRect(i);
            // Each tab's rectangle is mapped from the bar's coordinates to the screen.
            put_rect(t, QRect(bar->mapToGlobal(r.topLeft()), r.size()));
            tabs.append(t);
        }
        o["tabs"] = tabs;
        o["current"] = bar->currentIndex();
    }
    return o;
}

// Describes one visible top-level window. The id is the native window id as a decimal string, the
// form window_by_id parses back.
QJsonObject window_entry(QWidget* w) {
    QJsonObject o;
    o["title"] = w->windowTitle();
    o["id"] = QString::number(quint64(w->winId()));
    o["class"] = QString::fromLatin1(w->metaObject()->className());
    o["name"] = w->objectName();
    put_rect(o, global_rect(w));
    o["active"] = QApplication::activeWindow() == w;
    o["modal"] = w->isModal();
    o["enabled"] = w->isEnabled();
    if (qobject_cast<QMenu*>(w)) o["actions"] = actions_of(w);
    QJsonArray controls;
    // findChildren searches all depths, so nested controls come out in one flat list. Controls
    // that are hidden, or that belong to another window, are left out.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->window() != w) continue;
        controls.append(control(child));
    }
    o["controls"] = controls;
    return o;
}

// Finds the visible top-level window whose native id equals the request's window string; a missing
// or non-numeric string parses as 0, and hidden windows never match.
QWidget* window_by_id(const QJsonObject& request) {
    const quint64 id = request["window"].toString().toULongLong();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && quint64(w->winId()) == id) return w;
    return nullptr;
}

// Looks up a control by object name in one window: the window itself first, then a visible
// descendant of that window, else the first hidden one found. A name shared by a visible and a
// hidden control therefore gives the visible one, and descendants inside other windows are
// skipped.
QWidget* control_by_name(QWidget* window, const QString& name) {
    if (window->objectName() == name) return window;
    QWidget* hidden = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>(name)) {
        if (child->window() != window) continue;
        if (child->isVisible()) return child;
        if (!hidden) hidden = child;
    }
    return hidden;
}

// The failure reply: ok set to false, and the error text.
QJsonObject error(const QString& text) { return QJsonObject{{"ok", false}, {"error", text}}; }

// Where the caret and the selection's other end lie in the focus widget's
// text (both the caret when nothing is selected); nothing for widgets
// without editable text.
std::optional<std::pair<int, int>> caret_and_anchor(QWidget* focus) {
    // An editable combo box answers through its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit()) focus = combo->lineEdit();
    if (auto* e = qobject_cast<QLineEdit*>(focus)) {
        const int caret = e->cursorPosition();
        if (!e->hasSelectedText()) return std::pair{caret, caret};
        // QLineEdit gives only the selection's start and text. The end is the start plus the
        // length, and the anchor is whichever end the caret is not at: selecting "bc" in "abcd"
        // from left to right gives start 1, end 3, caret 3 and anchor 1.
        const int start = e->selectionStart(), end = start + int(e->selectedText().size());
        return std::pair{caret, caret == start ? end : start};
    }
    // A text cursor holds both ends itself: position is the caret.
    if (auto* t = qobject_cast<QTextEdit*>(focus)) return std::pair{t->textCursor().position(), t->textCursor().anchor()};
    if (auto* t = qobject_cast<QPlainTextEdit*>(focus))
        return std::pair{t->textCursor().position(), t->textCursor().anchor()};
    return std::nullopt;
}

// Lists the visible top-level windows and reports the active window, the modal window and the
// focus widget.
QJsonObject windows(const QJsonObject& request) {
    // Input the X server has sent before this request is dealt with first,
    // so that the answer shows its effect.
    if (request["sync"].toBool()) QGuiApplication::sync();
    QJsonArray list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) list.append(window_entry(w));
    QJsonObject o{{"ok", true}, {"windows", list}};
    QWidget* active = QApplication::activeWindow();
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* focus = QApplication::focusWidget();
    // As strings, a 64-bit id passes whole, which a JSON number, a double with 53 exact bits,
    // cannot promise; "0" stands for none.
    o["active"] = active ? QString::number(quint64(active->winId())) : QString("0");
    o["modal"] = modal ? QString::number(quint64(modal->winId())) : QString("0");
    o["focus"] = focus ? focus->objectName() : QString();
    o["focus_class"] = focus ? QString::fromLatin1(focus->metaObject()->className()) : QString();
    o["focus_text"] = focus ? text_of(focus) : QString();
    // focus_caret and focus_anchor appear only when the focus widget has editable text.
    if (const auto at = focus ? caret_and_anchor(focus) : std::nullopt) {
        o["focus_caret"] = at->first;
        o["focus_anchor"] = at->second;
    }
    return o;
}

// Reports one grid cell's screen rectangle, whether it shows, and its text; row and column go to
// the grid as given, and a missing one reads as 0.
QJsonObject cell(const QJsonObject& request) {
    QWidget* window = window_by_id(request);
    if (!window) return error("no such window");
    auto* grid = qobject_cast<platform::grid::GridView*>(control_by_name(window, request["name"].toString()));
    if (!grid) return error("no table control of that name");
    const int row = request["row"].toInt(), column = request["column"].toInt();
    const QRect r = grid->cell_rect(row, column);
    QJsonObject o{{"ok", true}};
    put_rect(o, viewport_to_global(grid->viewport(), r));
    // A cell counts as shown only when its centre lies inside the viewport, so a cell scrolled
    // half out may count either way.
    o["shown"] = grid->viewport()->rect().contains(r.center());
    o["text"] = grid->data_source() ? grid->data_source()->text(row, column) : QString();
    return o;
}

// The view that shows a control's items: the view itself, or an open combo
// box's list (null while it is closed).
QAbstractItemView* item_view(QWidget* w, QComboBox** combo) {
    *combo = qobject_cast<QComboBox*>(w);
    // For a combo box the caller still gets the box through combo and takes the model from it, so
    // a closed box's items are listed without rectangles.
    if (*combo) {
        QAbstractItemView* view = (*combo)->view();
        return view && view->isVisible() ? view : nullptr;
    }
    return qobject_cast<QAbstractItemView*>(w);
}

// Visits each cell under parent row by row and column by column, and descends into the children of
// column 0 right after visiting that cell; a visit that returns false ends the loops at its level.
void add_items(const QAbstractItemModel* model, const QModelIndex& parent, QAbstractItemView* view,
               const std::function<bool(const QModelIndex&)>& visit) {
    for (int r = 0; r < model->rowCount(parent); ++r)
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            if (!visit(index)) return;
            if (c == 0 && model->hasChildren(index)) add_items(model, index, view, visit);
        }
}

// An item's text, its row and column within its parent and, with a view, its screen rectangle.
// Without a view the rectangle keys are absent and shown is false. shown needs the item's centre
// inside the viewport.
QJsonObject item_entry(QAbstractItemView* view, const QModelIndex& index) {
    QJsonObject o;
    o["text"] = index.data().toString();
    o["row"] = index.row();
    o["column"] = index.column();
    const QRect r = view ? view->visualRect(index) : QRect();
    if (view) put_rect(o, viewport_to_global(view->viewport(), r));
    o["shown"] = view && r.isValid() && view->viewport()->rect().contains(r.center());
    return o;
}

// Serves two ops: items lists every item, and item finds a cell whose display text equals the
// request's text exactly.
QJsonObject items(const QJsonObject& request, bool one) {
    QWidget* window = window_by_id(request);
    if (!window) return error("no such window");
    QWidget* w = control_by_name(window, request["name"].toString());
    if (!w) return error("no control of that name");
    QComboBox* combo = nullptr;
    QAbstractItemView* view = item_view(w, &combo);
    // A combo box's model is used even while its list is closed; any other control needs a view
    // with a model.
    const QAbstractItemModel* model = combo ? combo->model() : view ? view->model() : nullptr;
    if (!model) return error("not an item view or combo box");
    const QModelIndex root = combo ? combo->rootModelIndex() : view->rootIndex();
    const QString wanted = request["text"].toString();
    QJsonArray list;
    QJsonObject found;
    add_items(model, root, view, [&](const QModelIndex& index) {
        if (!one) {
            list.append(item_entry(view, index));
            return true;
        }
        if (index.data().toString() != wanted) return true;
        found = item_entry(view, index);
        return false;
    });
    if (!one) return QJsonObject{{"ok", true}, {"items", list}};
    if (found.isEmpty()) return error("no item with that text");
    // With a column asked for, the matching row is found again and the cell at that column is
    // taken: text found at column 0 with column 2 asked gives that row's cell 2. siblingAtColumn
    // gives an invalid index for a column out of range, which becomes the error.
    if (request.contains("column") && found["column"].toInt() != request["column"].toInt()) {
        // Another cell of the row the text was found in.
        QModelIndex at;
        add_items(model, root, view, [&](const QModelIndex& index) {
            if (index.data().toString() != wanted) return true;
            at = index.siblingAtColumn(request["column"].toInt());
            return false;
        });
        if (!at.isValid()) return error("no such column");
        found = item_entry(view, at);
    }
    found["ok"] = true;
    return found;
}

// Parses one request line and dispatches on op; anything that is not a JSON object, an empty line
// included, gets an error reply.
QJsonObject answer(const QByteArray& line) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parse);
    if (!doc.isObject()) return error("not a JSON object");
    const QJsonObject request = doc.object();
    const QString op = request["op"].toString();
    if (op == "windows") return windows(request);
    if (op == "cell") return cell(request);
    if (op == "item") return items(request, true);
    if (op == "items") return items(request, false);
    if (op == "ping") return QJsonObject{{"ok", true}};
    if (op == "presses") return QJsonObject{{"ok", true}, {"presses", press_counter().presses}};
    return error("unknown op");
}

}  // namespace

// Does nothing without the environment variable or an application object. removeServer deletes a
// socket file left at the path so that listen can take it. A failure to listen is logged and
// leaves no server, while the press filter stays installed.
void install_session_probe() {
    const QString path = qEnvironmentVariable("VARNEL_SESSION_PROBE");
    if (path.isEmpty() || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installNativeEventFilter(&press_counter());
    // Parented to the application object, so the server lives as long as it does.
    auto* server = new QLocalServer(QCoreApplication::instance());
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qWarning("session probe: cannot listen at %s", qPrintable(path));
        delete server;
        return;
    }
    // Takes every pending connection; each socket deletes itself once the client disconnects.
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                // Answers only complete lines: a partial line waits in the buffer for its newline,
                // and several lines in one read get one reply each, in order.
                while (socket->canReadLine()) {
                    const QByteArray reply =
                        QJsonDocument(answer(socket->readLine().trimmed())).toJson(QJsonDocument::Compact);
                    // Each reply ends in a newline, so a client can read replies line by line.
                    socket->write(reply + '\n');
                    socket->flush();
                }
            });
        }
    });
}

}  // namespace platform::ui
