#pragma once
// The session probe: lets a test that drives the real program through the X
// server see where the program's windows and controls are, so that it can
// click them by name instead of by hand-written coordinates. It only reports;
// every input still comes through the X server.
//
// When the environment variable VARNEL_SESSION_PROBE names a socket path, the
// program listens there (a local socket). Each request is one line of JSON,
// each answer one line of JSON with "ok" (and "error" when false):
//
//   {"op":"windows"}
//     every visible top-level window: title, id (the X window id), class,
//     name, x/y/w/h (screen rectangle of the client area), active, modal, and
//     controls: every visible child widget with name (objectName), class,
//     text (button, label, check box, line edit, combo box, group box, spin
//     box caption or content), x/y/w/h, enabled, visible, focus, checked
//     (buttons that check); table controls add rows, columns, cursor_row,
//     cursor_column, editing and viewport (x/y/w/h where the cells show);
//     item views and combo boxes add count and current; menu
//     bars and menus add actions (name, text, x/y/w/h, enabled); tab bars
//     add tabs (text, x/y/w/h, enabled) and current.
//     Also "active" (the active window's id), "modal" (the active modal
//     window's id), "focus", "focus_class" and "focus_text" (objectName,
//     class and text of the focus widget); for a focus widget with editable
//     text, "focus_caret" and "focus_anchor" (the caret's place in the text
//     and the other end of the selection, the caret when nothing is
//     selected). With "sync":true, the program first deals with the input
//     the X server has sent it before the request.
//   {"op":"cell","window":id,"name":"grid","row":r,"column":c}
//     the screen rectangle of a cell of a table control (rows and columns
//     from 1), its text and "shown" (the whole centre is inside the view).
//   {"op":"item","window":id,"name":"list","text":"…"}
//     the first item of an item view (or of a combo box: of its list while it
//     is open) whose text is "…": its screen rectangle, row and "shown";
//     with "column":c, the cell of that column in the same row.
//   {"op":"items","window":id,"name":"list"}
//     every item of an item view or combo box: text, row, column, rectangle.
//   {"op":"presses"}
//     "presses": how many mouse-button presses the program has read from the
//     X server so far (a click is in the program once it is counted).
//
// The probe answers while modal dialogs run their own event loops, because
// those loops deliver the socket's events as the main loop does.

namespace platform::ui {

// Starts listening when VARNEL_SESSION_PROBE is set; does nothing otherwise.
// Call once after the QApplication exists.
void install_session_probe();

}  // namespace platform::ui
