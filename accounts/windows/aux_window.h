#pragma once
// 辅助核算: the auxiliary items (table 辅助), categories and the items under
// them, kept in the same two-level tree window as the summary phrases. No
// window reads anything from it: its choosing actions only close it.
#include "accounts/windows/summary_window.h"

namespace accounts {

class 辅助核算 : public PhraseTreeWindow {
public:
    explicit 辅助核算(QWidget* owner = nullptr);
};

}  // namespace accounts
