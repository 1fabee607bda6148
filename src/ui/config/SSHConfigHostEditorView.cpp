/*
 * Builds the sheet that edits one SSH config Host block: the alias field and its helper text, a
 * divider, a Properties header with an Add Property menu, and a scroll area holding the property
 * list. Every edit goes straight to the editor state, which the dialog owns. The sheet follows the
 * state's host, rows and property signals to re-enable the Add button and call refresh. Both
 * public constructors create that state first, because the base dialog's title is read from its
 * mode. Saving hands a snapshot of the state's request to the caller's save action.
 */
#include "SSHConfigHostEditorView.h"

#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigPropertyEditorRow.h"
#include "config/SSHConfigPropertyList.h"
#include "kit/forms/AppFormMenuButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/panes/AppSidebarPanel.h"
#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"
#include "kit/look/Theme.h"
#include "kit/panes/Divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

using Definition = SSHConfigHostPropertyDefinition;

// Gap between the alias field and its helper text, and between the Properties header and the rows.
constexpr int blockSpacing = 12;

// The title and the action button's text follow the mode, new block or replacement; the subtitle
// shows the config file's path.
AppSheetDialog::Options sheetOptions(SSHConfigHostEditorMode mode, const QString &configPath)
{
    return { .title = title(mode),
             .subtitle = configPath,
             .systemImage = QStringLiteral("server.rack"),
             .width = SSHConfigHostEditorView::sheetWidth,
             .actionTitle = saveTitle(mode),
             .showsBusyIndicator = true,
             .bodySpansWidth = true };
}

// The rows scroll under their header in an area as tall as they are, from 220 to 320 pixels; on a
// screen too short for that it gives up rows, down to one, before the whole sheet scrolls.
class PropertyRowsArea : public QScrollArea {
public:
    // The preferred height is the content clamped into 220 to 320, and the area may shrink only to
    // the first row. Example: content 500 with a first row of 44 gives a preferred 320 and a
    // minimum of 44; content 150 gives 220; with no rows only the 4 pixels of inset remain, so the
    // minimum is 4.
    void fitRows(int contentHeight, int firstRowHeight)
    {
        wanted_ = std::clamp(contentHeight, SSHConfigHostEditorView::minimumRowsHeight,
                             SSHConfigHostEditorView::maximumRowsHeight);
        setMinimumHeight(std::min(wanted_, firstRowHeight));
        setMaximumHeight(wanted_);
        updateGeometry();
    }

    // The layout asks for the clamped height, not the scroll area's own default.
    QSize sizeHint() const override { return { QScrollArea::sizeHint().width(), wanted_ }; }
    QSize minimumSizeHint() const override { return { QScrollArea::minimumSizeHint().width(), minimumHeight() }; }

private:
    // Until fitRows runs, the area asks for the smallest height of the range.
    int wanted_ = SSHConfigHostEditorView::minimumRowsHeight;
};

// The sheet's own side padding, for the parts that do not reach its edges.
QWidget *padded(QLayout *content)
{
    // The box takes the layout; only left and right get margins, so vertical spacing stays with
    // the sheet.
    auto *box = new QWidget;
    box->setLayout(content);
    content->setContentsMargins(SSHConfigHostEditorView::modalHorizontalPadding, 0,
                                SSHConfigHostEditorView::modalHorizontalPadding, 0);
    return box;
}

} // namespace

SSHConfigHostEditorView::SSHConfigHostEditorView(const QString &configPath,
                                                 QList<SSHConfigIdentityFileOption> identityFileOptions,
                                                 SaveAction onSave, QWidget *parent,
                                                 std::shared_ptr<const CallScheduler> scheduler)
    : SSHConfigHostEditorView(new SSHConfigHostEditorState(std::move(scheduler)), configPath,
                              std::move(identityFileOptions), std::move(onSave), parent)
{
}

SSHConfigHostEditorView::SSHConfigHostEditorView(const SSHConfigEntry &entry, const QString &configPath,
                                                 QList<SSHConfigIdentityFileOption> identityFileOptions,
                                                 SaveAction onSave, QWidget *parent,
                                                 std::shared_ptr<const CallScheduler> scheduler)
    : SSHConfigHostEditorView(new SSHConfigHostEditorState(entry, std::move(scheduler)), configPath,
                              std::move(identityFileOptions), std::move(onSave), parent)
{
}

// The state must already exist: the base dialog's options are read from its mode before any member
// is set.
SSHConfigHostEditorView::SSHConfigHostEditorView(SSHConfigHostEditorState *state, const QString &configPath,
                                                 QList<SSHConfigIdentityFileOption> identityFileOptions,
                                                 SaveAction onSave, QWidget *parent)
    : AppSheetDialog(sheetOptions(state->mode(), configPath), parent)
    , state_(state)
    , onSave_(std::move(onSave))
    , host_(new AppFormTextField(QStringLiteral("Host alias")))
    , addProperty_(new AppFormMenuButton(QStringLiteral("Add Property"), QStringLiteral("plus.circle"), {},
                                         QStringLiteral("Add SSH config property")))
    , list_(new SSHConfigPropertyList(state, std::move(identityFileOptions)))
{
    // The dialog becomes the state's parent, so the state is deleted with the sheet; rows and list
    // hold it through guarded pointers.
    state_->setParent(this);
    host_->setObjectName(QStringLiteral("hostAlias"));
    addProperty_->setObjectName(QStringLiteral("addProperty"));

    // Shows the state's starting alias; after this the field only feeds the state, through
    // textEdited.
    host_->setText(state_->host());
    auto *helper = appSheetSupportingText(plainTextLabel(helperText(state_->mode()), fontFor(FontRole::body),
                                                         ColorRole::secondary));
    helper->setObjectName(QStringLiteral("helperText"));
    auto *alias = new QVBoxLayout;
    alias->setSpacing(blockSpacing);
    alias->addWidget(host_);
    alias->addWidget(helper);
    addContent(padded(alias));

    auto *divider = new QVBoxLayout;
    divider->addWidget(new Divider(Qt::Horizontal));
    addContent(padded(divider));

    auto *heading = new QLabel(QStringLiteral("Properties"));
    heading->setFont(fontFor(FontRole::headline));
    addProperty_->setFixedWidth(190);
    // Items come from the keywords the state still offers, each keyword being both title and
    // value; the lambda captures the state, not the sheet.
    addProperty_->setItemsProvider([state = state_] {
        QList<AppFormMenuItem> items;
        for (const Definition &definition : state->availablePropertyDefinitions())
            items.append({ definition.name, definition.name });
        return items;
    });
    auto *header = new QHBoxLayout;
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(addProperty_, 0, Qt::AlignVCenter);

    auto *rows = new PropertyRowsArea;
    rows->setObjectName(QStringLiteral("propertyScrollArea"));
    rows->setFrameShape(QFrame::NoFrame);
    // Tab goes through the rows' own controls; the area itself is scrolled to the one focused.
    rows->setFocusPolicy(Qt::NoFocus);
    // The list takes the viewport's width, so the horizontal bar is never needed.
    rows->setWidgetResizable(true);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent viewport and list let the sheet's background show behind the rows.
    rows->viewport()->setAutoFillBackground(false);
    rows->setWidget(list_);
    list_->setAutoFillBackground(false);
    list_->setFocusAnchor(addProperty_);
    // The least height is the first row plus the 2-pixel inset above and below it: a 40-pixel row
    // gives 44.
    const auto fitRows = [rows, list = list_] {
        const QList<SSHConfigPropertyEditorRow *> shown = list->rowsInOrder();
        const int firstRow = shown.isEmpty() ? 0 : shown.first()->sizeHint().height();
        rows->fitRows(list->contentHeight(), firstRow + 2 * SSHConfigPropertyList::verticalInset);
    };
    // The list built rows for the starting properties in its own constructor, before this
    // connection existed, so the area is fitted once here.
    fitRows();
    connect(list_, &SSHConfigPropertyList::contentHeightChanged, rows, fitRows);
    // Example: a row at y 100 and 40 high ends at 139; its centre y is 119 and the margin is 140 -
    // 119 + 2 = 23, so 96 to 142, the row and its insets, is brought into view.
    connect(list_, &SSHConfigPropertyList::rowToReveal, rows, [rows](const QRect &rect) {
        // From the centre (rounded up) past the last pixel: half the height would leave a row of
        // even height one pixel short.
        rows->ensureVisible(rect.center().x(), rect.center().y(), 0,
                            rect.bottom() + 1 - rect.center().y() + SSHConfigPropertyList::verticalInset);
    });

    // No margins here: the rows area reaches the sheet's edges and the list keeps its own 24-pixel
    // side inset, while the header is padded.
    auto *section = new QVBoxLayout;
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(blockSpacing);
    section->addWidget(padded(header));
    section->addWidget(rows);
    auto *sectionBox = new QWidget;
    sectionBox->setLayout(section);
    addContent(sectionBox);

    connect(host_, &AppFormTextField::textEdited, state_, &SSHConfigHostEditorState::setHost);
    // The menu's values are keyword names, as set by the items provider above.
    connect(addProperty_, &AppFormMenuButton::chosen, state_,
            [state = state_](const QVariant &name) { state->addProperty(name.toString()); });
    // Any state change re-checks whether keywords are left to add and refreshes the sheet.
    const auto follow = [this] {
        showAvailableProperties();
        refresh();
    };
    connect(state_, &SSHConfigHostEditorState::hostChanged, this, follow);
    connect(state_, &SSHConfigHostEditorState::rowsChanged, this, follow);
    connect(state_, &SSHConfigHostEditorState::propertyChanged, this, follow);
    // The pending unfreeze goes before any of the rows it would touch.
    connect(this, &QDialog::finished, state_, &SSHConfigHostEditorState::cancelMoveFreeze);

    // Sets the Add button once, since no state signal has fired yet.
    showAvailableProperties();
    // Opens ready to type the alias, as the other sheets open in their first field.
    host_->setFocus(Qt::OtherFocusReason);
    // Selecting the alias lets typing replace one that is already there.
    host_->lineEdit()->selectAll();
}

bool SSHConfigHostEditorView::canSubmit() const { return state_->canSave(false); }

// The request is taken from the state when the operation is made, so edits made afterwards do not
// reach a save under way; the lambda holds copies, not the sheet.
AppSheetDialog::Operation SSHConfigHostEditorView::submitOperation()
{
    return [onSave = onSave_, request = state_->saveRequest()] { return onSave(request); };
}

// The Add button is disabled when the state offers no keyword to add.
void SSHConfigHostEditorView::showAvailableProperties()
{
    addProperty_->setEnabled(!state_->availablePropertyDefinitions().isEmpty());
}

} // namespace velmora
