#pragma once

namespace velmora {

// What a list's screen shows in place of its rows or beside them, the first that applies: an
// operation on the list is running; its load failed (the error line is set); its file is missing;
// it holds no items; it holds items.
enum class ListState { loading, failed, missing, empty, ready };

} // namespace velmora
