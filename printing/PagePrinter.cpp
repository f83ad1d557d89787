#include "PagePrinter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

#include "PlatformGrid.h"
#include "units.h"

namespace {

// Cell padding on paper, and the height of one text line of a font.
constexpr int kCellPad = 45;

int lineHeight(const QFont& twipsFont) { return static_cast<int>(std::ceil(QFontMetricsF(twipsFont).height())); }

int textHeight(const QFont& twipsFont, int width, const QString& text, int flags) {
    const QFontMetricsF fm(twipsFont);
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e7), flags | Qt::TextWordWrap, text);
    return std::max(lineHeight(twipsFont), static_cast<int>(std::ceil(r.height())));
}

int alignFlags(int textAlign) {
    switch (textAlign) {
        case 1: return Qt::AlignRight;
        case 2: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

}  // namespace

PagePrinter::PagePrinter(QWidget* parent)
    : QWidget(parent),
      m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point) {
    // The design's body and header fonts (the owner replaces the header's).
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSizeF(11.25);
    HeaderFont = QFont(QStringLiteral("Courier New"));
    HeaderFont.setPointSizeF(14.25);
    FooterFont = HeaderFont;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

PagePrinter::~PagePrinter() { delete m_previewPrinter; }

QFont PagePrinter::TwipsFont(const QFont& f) {
    QFont t(f);
    if (f.pointSizeF() > 0)
        t.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSizeF() * 20))));
    else if (f.pixelSize() > 0)
        t.setPixelSize(f.pixelSize() * kTwipsPerPixel);
    return t;
}

void PagePrinter::SetPageLayout(const QPageLayout& layout) {
    m_layout.setPageSize(layout.pageSize());
    m_layout.setOrientation(layout.orientation());
}

void PagePrinter::SetOrientation(QPageLayout::Orientation o) { m_layout.setOrientation(o); }

int PagePrinter::PageWidth() const { return static_cast<int>(std::lround(m_layout.fullRect(QPageLayout::Point).width() * 20)); }
int PagePrinter::PageHeight() const {
    return static_cast<int>(std::lround(m_layout.fullRect(QPageLayout::Point).height() * 20));
}

void PagePrinter::StartDoc() {
    m_pages.clear();
    m_building = true;
    m_overlayPage = -1;
    newPage();
}

void PagePrinter::newPage() {
    m_pages.append(Page());
    CurrentX = m_marginLeft;
    CurrentY = m_marginTop;
}

void PagePrinter::Paragraph(const QString& text) {
    if (m_pages.isEmpty()) StartDoc();
    const QFont f = TwipsFont(Font);
    const int flags = alignFlags(TextAlign) | Qt::TextWordWrap;
    if (m_overlayPage >= 0) {
        const int h = textHeight(f, bodyWidth(), text, flags);
        m_pages[m_overlayPage].items.append({Item::Text, QRect(m_marginLeft, CurrentY, bodyWidth(), h), text, f, TextColor, flags});
        CurrentY += h;
        return;
    }
    CurrentY += SpaceBefore;
    const int h = textHeight(f, bodyWidth(), text, flags);
    if (CurrentY + h > flowBottom() && CurrentY > m_marginTop) newPage();
    m_pages.last().items.append({Item::Text, QRect(m_marginLeft, CurrentY, bodyWidth(), h), text, f, TextColor, flags});
    CurrentY += h + SpaceAfter;
}

void PagePrinter::RenderGrid(const PlatformGrid* grid) {
    if (!grid) return;
    if (m_pages.isEmpty()) StartDoc();
    const_cast<PlatformGrid*>(grid)->RefreshMerges();
    // The shown columns and their widths on paper.
    QVector<int> cols;
    QVector<int> widths;
    long long total = 0;
    for (int c = 0; c < grid->Cols(); ++c) {
        if (grid->ColHidden(c)) continue;
        const int w = grid->ColWidth(c) * kTwipsPerPixel;
        if (w <= 0) continue;
        cols << c;
        widths << w;
        total += w;
    }
    if (cols.isEmpty()) return;
    const double scale = total > bodyWidth() ? static_cast<double>(bodyWidth()) / total : 1.0;
    QVector<int> x(cols.size() + 1);
    x[0] = m_marginLeft;
    for (int i = 0; i < cols.size(); ++i) x[i + 1] = x[i] + static_cast<int>(std::lround(widths[i] * scale));
    QVector<int> colIndex(grid->Cols(), -1);
    for (int i = 0; i < cols.size(); ++i) colIndex[cols[i]] = i;

    const QColor lineColor = grid->GridColor().isValid() ? grid->GridColor() : QColor(0xC0, 0xC0, 0xC0);
    auto rowHeight = [&](int r) {
        return std::max(1, static_cast<int>(std::lround(grid->RowHeight(r) * kTwipsPerPixel * scale)));
    };
    // Vertically merged cells: the column's span still open, as (last row).
    QVector<int> spanUntil(grid->Cols(), -1);

    auto drawRow = [&](int r, int top, int h, bool continuing) {
        Page& page = m_pages.last();
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            if (r <= spanUntil[c] && !continuing) continue;  // covered by the merged cell above
            const int colSpan = grid->CellColSpan(r, c);
            const int rowSpan = grid->CellRowSpan(r, c);
            int last = i;
            for (int k = c + 1; k < c + colSpan && k < grid->Cols(); ++k)
                if (colIndex[k] >= 0) last = colIndex[k];
            int height = h;
            if (rowSpan > 1 && !continuing) {
                // The merged cell reaches down over the rows that still fit.
                int y = top + h;
                for (int k = r + 1; k < r + rowSpan && k < grid->Rows(); ++k) {
                    if (grid->RowHidden(k)) continue;
                    const int hk = rowHeight(k);
                    if (y + hk > flowBottom()) break;
                    y += hk;
                }
                height = y - top;
                for (int k = c; k < c + colSpan && k < grid->Cols(); ++k) spanUntil[k] = r + rowSpan - 1;
            }
            const QRect cell(x[i], top, x[last + 1] - x[i], height);
            page.items.append({Item::Fill, cell, QString(), QFont(), grid->ShownBackColor(r, c), 0});
            const QColor fore = grid->ShownForeColor(r, c);
            const bool fixed = r < grid->FixedRows();
            const int flags = static_cast<int>(fixed ? Qt::AlignCenter : grid->CellAlignment(r, c)) | Qt::TextWordWrap;
            const QString text = grid->TextMatrix(r, c);
            if (!text.isEmpty()) {
                const QRect textRect = cell.adjusted(kCellPad, 0, -kCellPad, 0);
                const QFont font = TwipsFont(grid->CellFont(r, c));
                const int style = grid->CellTextStyle(r, c);
                if (style == 1 || style == 2) {
                    // Raised or inset text: a light and a dark copy a pixel
                    // apart under the text, as the page shows it.
                    const QColor light(Qt::white);
                    const QColor dark(0x80, 0x80, 0x80);
                    page.items.append({Item::Text, textRect.translated(-kTwipsPerPixel, -kTwipsPerPixel), text, font,
                                       style == 1 ? light : dark, flags});
                    page.items.append({Item::Text, textRect.translated(kTwipsPerPixel, kTwipsPerPixel), text, font,
                                       style == 1 ? dark : light, flags});
                }
                page.items.append({Item::Text, textRect, text, font, fore, flags});
            }
            if (!grid->Styled()) {
                page.items.append({Item::Frame, cell, QString(), QFont(), lineColor, 0});
            } else {
                // The cell's right and bottom lines by the line mode of its
                // kind (fixed or not), in the grid's line width.
                const int mode = grid->ShownGridLines(r, c);
                const QColor color = grid->ShownGridColor(r, c);
                const int w = std::max(1, grid->GridLineWidth()) * kTwipsPerPixel;
                if (mode == 1 || mode == 4)
                    page.items.append({Item::Fill, QRect(cell.left(), cell.bottom() - w + 1, cell.width(), w), QString(),
                                       QFont(), color, 0});
                if (mode == 1 || mode == 8)
                    page.items.append({Item::Fill, QRect(cell.right() - w + 1, cell.top(), w, cell.height()), QString(),
                                       QFont(), color, 0});
            }
            i = last;
        }
    };

    QVector<int> captionRows;
    for (int r = 0; r < grid->FixedRows() && r < grid->Rows(); ++r)
        if (!grid->RowHidden(r)) captionRows << r;
    auto drawCaptions = [&] {
        for (int r : captionRows) {
            const int h = rowHeight(r);
            drawRow(r, CurrentY, h, false);
            CurrentY += h;
        }
    };
    // The border around the sheet of cells, closed on every page it covers.
    int sheetTop = -1;
    auto closeSheet = [&] {
        if (!grid->SheetBorder().isValid() || sheetTop < 0 || CurrentY <= sheetTop) return;
        m_pages.last().items.append({Item::Frame, QRect(x[0], sheetTop, x[cols.size()] - x[0], CurrentY - sheetTop),
                                     QString(), QFont(), grid->SheetBorder(), 0});
    };
    CurrentY += SpaceBefore;
    int captionHeight = 0;
    for (int r : captionRows) captionHeight += rowHeight(r);
    int firstDataHeight = 0;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        if (!grid->RowHidden(r)) {
            firstDataHeight = rowHeight(r);
            break;
        }
    if (CurrentY + captionHeight + firstDataHeight > flowBottom() && CurrentY > m_marginTop) newPage();
    sheetTop = CurrentY;
    drawCaptions();
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
        if (grid->RowHidden(r)) continue;
        const int h = rowHeight(r);
        bool continuing = false;
        if (CurrentY + h > flowBottom() && CurrentY > m_marginTop + captionHeight) {
            closeSheet();
            newPage();
            sheetTop = CurrentY;
            drawCaptions();
            continuing = true;  // a merged cell that runs on shows its text again
        }
        // Columns still covered by a merged cell from the page before start
        // a fresh part of it here.
        if (continuing)
            for (int c = 0; c < grid->Cols(); ++c)
                if (spanUntil[c] >= r) spanUntil[c] = r - 1;
        drawRow(r, CurrentY, h, false);
        CurrentY += h;
    }
    closeSheet();
    CurrentY += SpaceAfter;
}

void PagePrinter::EndDoc() {
    if (m_pages.isEmpty()) return;
    m_building = false;
    emit EndDocNotice();
    if (m_preview) RefreshPreview();
}

void PagePrinter::KillDoc() {
    m_pages.clear();
    m_building = false;
    m_overlayPage = -1;
    if (m_preview) RefreshPreview();
}

void PagePrinter::StartOverlay(int page) {
    if (page < 1 || page > PageCount()) return;
    m_overlayPage = page - 1;
}

void PagePrinter::EndOverlay() { m_overlayPage = -1; }

QStringList PagePrinter::PageTexts(int page) const {
    QStringList out;
    if (page < 1 || page > PageCount()) return out;
    for (const Item& it : m_pages[page - 1].items)
        if (it.kind == Item::Text) out << it.text;
    return out;
}

void PagePrinter::paintPage(QPainter& p, int index) const {
    const Page& page = m_pages[index];
    // Header and footer: "left|centre|right" in the top and bottom margins.
    auto band = [&](const QString& spec, const QFont& font, const QColor& color, int top, int height) {
        const QStringList parts = spec.split(QLatin1Char('|'));
        const int flags[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        p.setFont(TwipsFont(font));
        p.setPen(color);
        for (int i = 0; i < parts.size() && i < 3; ++i)
            if (!parts[i].trimmed().isEmpty())
                p.drawText(QRect(m_marginLeft, top, bodyWidth(), height), flags[i] | Qt::AlignVCenter, parts[i]);
    };
    band(Header, HeaderFont, HeaderColor, m_marginTop / 4, m_marginTop / 2);
    band(Footer, FooterFont, FooterColor, bodyBottom() + m_marginBottom / 2, m_marginBottom / 3);
    for (const Item& it : page.items) {
        switch (it.kind) {
            case Item::Fill:
                p.fillRect(it.rect, it.color);
                break;
            case Item::Frame:
                p.setPen(QPen(it.color, 15));
                p.setBrush(Qt::NoBrush);
                p.drawRect(it.rect);
                break;
            case Item::Text:
                p.setFont(it.font);
                p.setPen(it.color);
                p.drawText(it.rect, it.flags, it.text);
                break;
        }
    }
}

void PagePrinter::configurePrinter(QPrinter& printer) const {
    printer.setFullPage(true);
    QPageLayout l = m_layout;
    printer.setPageLayout(l);
}

int PagePrinter::PrintTo(QPrinter* printer) const {
    if (!printer || m_pages.isEmpty()) return 0;
    QPainter p;
    if (!p.begin(printer)) return 0;
    const double sx = printer->logicalDpiX() / 1440.0;
    const double sy = printer->logicalDpiY() / 1440.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0) printer->newPage();
        p.save();
        p.scale(sx, sy);
        paintPage(p, i);
        p.restore();
    }
    p.end();
    return static_cast<int>(m_pages.size());
}

bool PagePrinter::PrintToPdf(const QString& fileName) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    configurePrinter(printer);
    return PrintTo(&printer) > 0 && QFileInfo::exists(fileName);
}

bool PagePrinter::PrintDoc(QWidget* dialogParent) {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer on this machine: the dialog offers the PDF file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                  QStringLiteral("/print.pdf"));
    }
    QPrintDialog dlg(&printer, dialogParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    printer.setFullPage(true);
    return PrintTo(&printer) > 0;
}

bool PagePrinter::PrintDialog(int which, QWidget* dialogParent) {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    bool ok = false;
    if (which == 0) {
        QPrintDialog dlg(&printer, dialogParent);
        ok = dlg.exec() == QDialog::Accepted;
    } else {
        printer.setFullPage(false);
        QPageLayout l = printer.pageLayout();
        l.setUnits(QPageLayout::Point);
        l.setMargins(QMarginsF(m_marginLeft / 20.0, m_marginTop / 20.0, m_marginRight / 20.0, m_marginBottom / 20.0));
        printer.setPageLayout(l);
        QPageSetupDialog dlg(&printer, dialogParent);
        ok = dlg.exec() == QDialog::Accepted;
        if (ok) {
            const QMarginsF m = printer.pageLayout().margins(QPageLayout::Point);
            m_marginLeft = static_cast<int>(std::lround(m.left() * 20));
            m_marginTop = static_cast<int>(std::lround(m.top() * 20));
            m_marginRight = static_cast<int>(std::lround(m.right() * 20));
            m_marginBottom = static_cast<int>(std::lround(m.bottom() * 20));
        }
    }
    if (ok) SetPageLayout(printer.pageLayout());
    return ok;
}

void PagePrinter::RefreshPreview() {
    if (!m_preview) {
        m_previewPrinter = new QPrinter(QPrinter::ScreenResolution);
        m_preview = new QPrintPreviewWidget(m_previewPrinter, this);
        m_preview->setObjectName(QStringLiteral("vpOrderPreview"));
        layout()->addWidget(m_preview);
        connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) { PrintTo(printer); });
    }
    configurePrinter(*m_previewPrinter);
    m_preview->updatePreview();
}

void PagePrinter::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }
