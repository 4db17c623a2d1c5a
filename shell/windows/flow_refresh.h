#pragma once
// The main window's side of the workflow state (shell/flow_buttons.h holds
// the queries and the rules).

namespace shell {

// Recomputes the five state-driven buttons of the main window from the books
// of the open account set (connecting the main connection when needed).
// With nobody logged in it shows the login-required message and changes
// nothing; when the account set's database cannot be connected it says so
// and ends the program.
void refresh_flow_buttons();

}  // namespace shell
