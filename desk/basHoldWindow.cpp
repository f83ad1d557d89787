/*
 * Builds the parts that the hold windows share: the window font, the command bar with its image
 * list, the bar's commands and toolbar, the bar's place, stacked page frames, the three view
 * choices and the grid of read-only copy fields. BuildHoldWindowBar comes first and hands back the
 * bar and, through its reference argument, the image list; BuildCommandBar then takes both, and
 * PlaceHoldWindowBar answers the bar's height, below which the caller lays out the rest. Every
 * widget made here has the window or frame passed in as its parent, so Qt deletes it with that
 * parent.
 */
#include "basHoldWindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "TwipsLayout.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// The designed bar height; PlaceHoldWindowBar never makes the bar lower than this less two pixels.
constexpr int kBarTwips = 450;
// Width in pixels that a host item's control gets on the bar.
constexpr int kHostWidth = 176;
// Read-only copy fields are grey (&H00C0C0C0&).
constexpr unsigned int kFieldGrey = 0xC0C0C0;

}  // namespace

// images is an out argument: it is set to a new list owned by window, and the bar is given that
// list only later, by BuildCommandBar.
zvCommandBar* BuildHoldWindowBar(QWidget* window, const QString& barName, zvImageList*& images,
                                 std::initializer_list<BarImage> imageKeys) {
    QFont std(QStringLiteral("宋体"));
    std.setPointSize(9);
    window->setFont(std);
    auto* bar = new zvCommandBar(window, zvCommandBar::ToolbarStyle);
    bar->setObjectName(barName);
    bar->setFont(std);
    images = new zvImageList(window);
    images->setObjectName(QStringLiteral("ilsToolBar"));
    QStyle* st = window->style();
    // Each image is stored under its command's key, which is the picture key that BuildCommandBar
    // passes for every command that is neither a separator nor a host item.
    for (const BarImage& i : imageKeys) images->Add(QString::fromLatin1(i.key), st->standardIcon(i.icon));
    return bar;
}

void BuildCommandBar(zvCommandBar* bar, zvImageList* images, std::initializer_list<BarCommand> commands,
                     QWidget* host, std::initializer_list<const char*> shown) {
    // Drawing is off while the commands go in and is turned back on at the end.
    bar->SetRedraw(false);
    zvBar* toolbar = bar->AddBar(QStringLiteral("Standard"), QStringLiteral("工具栏"));
    for (const BarCommand& c : commands) {
        const QString key = QString::fromLatin1(c.key);
        const QString caption = QString::fromUtf8(c.caption);
        const QString tip = c.tip && *c.tip ? QString::fromUtf8(c.tip) : caption;
        const bool picture = c.kind != zvCommand::Separator && c.kind != zvCommand::HostItem;
        zvCommand* cmd = bar->AddCommand(key, picture ? key : QString(), caption, c.kind, tip, c.keyCode);
        if (c.kind == zvCommand::HostItem && host) cmd->SetControl(host, kHostWidth);
        // With no shown list, every command goes onto the toolbar in the given order, separators
        // included; with one, only the keys listed there are added, in that order, and the other
        // commands exist without a toolbar place.
        if (shown.size() == 0) toolbar->Add(key);
    }
    for (const char* key : shown) toolbar->Add(QString::fromLatin1(key));
    bar->SetImageList(0, images);
    bar->SetImageList(1, images);
    bar->SetActiveBar(QStringLiteral("Standard"));
    bar->SetRedraw(true);
}

int PlaceHoldWindowBar(zvCommandBar* bar, int windowWidth) {
    // If TwipsToPixels(450) gives 30 and the bar's size hint is 26, the bar is 28 pixels high; a
    // hint of 34 gives 34.
    const int height = std::max(bar->sizeHint().height(), TwipsToPixels(kBarTwips) - 2);
    bar->setGeometry(0, 0, windowWidth, height);
    return height;
}

QFrame* NewPageFrame(QWidget* parent, int index) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("fraBack_%1").arg(index));
    f->setFrameShape(QFrame::StyledPanel);
    // The filled background is what lets the raised frame hide the frames under it.
    f->setAutoFillBackground(true);
    return f;
}

void BuildViewChoices(QWidget* parent, QRadioButton* (&choices)[3], const std::array<const char*, 3>& captions,
                      int top) {
    for (int i = 0; i < 3; ++i) {
        choices[i] = new QRadioButton(QString::fromUtf8(captions[i]), parent);
        choices[i]->setObjectName(QStringLiteral("optType_%1").arg(i));
        // The choices start at 90, 1890 and 3690 twips, 1750 wide each, leaving 50 twips between
        // them.
        PlaceTwips(choices[i], 90 + i * 1800, top, 1750, 300);
    }
    choices[0]->setChecked(true);
}

// boxes holds the addresses of the caller's eleven box pointers, which are written through; each
// must point at a real pointer.
std::array<QLabel*, 11> BuildCopyFields(QFrame* parent, const QString& suffix, QLineEdit** const (&boxes)[11]) {
    struct Field {
        const char* caption;
        const char* name;
        int row, col, span;
    };
    // Grid column col*2 holds a label and col*2+1 its box; the title box starts in column 1 and
    // spans three columns, up to the author label in column 4.
    static const Field kFields[11] = {{"题名：", "txtBookName", 0, 0, 3},  {"责任者：", "txtAuthor", 0, 2, 1},
                                      {"书刊状态：", "txtState", 1, 0, 1}, {"馆藏地：", "txtLocation", 1, 1, 1},
                                      {"出版社：", "txtPubl", 1, 2, 1},    {"财产号：", "txtPropno", 2, 0, 1},
                                      {"条码号：", "txtBarCode", 2, 1, 1}, {"索书号：", "txtCallno", 2, 2, 1},
                                      {"价格：", "txtPrice", 3, 0, 1},     {"入藏日期：", "txtInDate", 3, 1, 1},
                                      {"附件：", "txtAttach", 3, 2, 1}};
    std::array<QLabel*, 11> labels{};
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(4);
    for (int i = 0; i < 11; ++i) {
        const Field& f = kFields[i];
        auto* l = new QLabel(QString::fromUtf8(f.caption), parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, f.row, f.col * 2);
        labels[i] = l;
        auto* b = new QLineEdit(parent);
        b->setObjectName(QString::fromLatin1(f.name) + suffix);
        b->setReadOnly(true);
        QPalette p = b->palette();
        p.setColor(QPalette::Base, ColorFromBgr(kFieldGrey));
        b->setPalette(p);
        g->addWidget(b, f.row, f.col * 2 + 1, 1, f.span);
        *boxes[i] = b;
    }
    // Only the box columns stretch, so the labels keep their own width.
    for (int c = 0; c < 3; ++c) g->setColumnStretch(c * 2 + 1, 1);
    return labels;
}
