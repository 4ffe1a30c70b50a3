#pragma once
// One row of the right-click menu: the label shown and the action it runs.
#include <string>

#include "app/model/menu_action.h"

namespace tolvan {

struct ContextMenuItem {
  MenuAction action;
  std::string label;

  friend bool operator==(const ContextMenuItem&, const ContextMenuItem&) = default;
};

}  // namespace tolvan
