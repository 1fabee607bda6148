#pragma once

#include <QString>

class QScreen;
class QWidget;

namespace velmora {

// Tool-tips for text from outside (values, names, paths, tool output). Qt takes a tool-tip for
// rich text as soon as its first line looks like markup ("<b>…", "&lt;"), and would then draw a
// value holding "<img src=…>" as a picture loaded from that path; Qt has no switch for plain
// tool-tips. So the text is escaped into rich text that keeps its spaces and line breaks and, as
// Qt shows a plain tool-tip, leaves each line whole unless it is wider than the screen.

// The tool-tip text for `text`; empty for an empty text (no tool-tip). The screen is the one the
// tip shows on (the primary screen when none is given).
[[nodiscard]] QString plainToolTip(const QString &text, const QScreen *screen = nullptr);

// Gives the widget `text` as its tool-tip, shown as written. Its accessible description becomes
// the text itself: screen readers would otherwise read the tool-tip's markup.
void setPlainToolTip(QWidget *widget, const QString &text);

} // namespace velmora
