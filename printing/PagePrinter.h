#pragma once
// PagePrinter (the preview's vpOrder): builds a printed document page by page
// from paragraphs and a rendered grid, numbers its pages through overlays,
// and prints it to a printer or a PDF file; shown, it is the document's own
// print preview (a QPrintPreviewWidget).
//
// Everything is measured in twips from the top left corner of the paper:
// page size and orientation from the printer's page layout, margins in
// twips (680 left and right, 1440 top and bottom unless changed). Fonts keep
// their point sizes on paper (one point is 20 twips).
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>

class PlatformGrid;
class PrintRun;
class QPrinter;
class QPrintPreviewWidget;
class QPainter;

class PagePrinter : public QWidget {
    Q_OBJECT
public:
    explicit PagePrinter(QWidget* parent = nullptr);
    ~PagePrinter() override;

    // ---- page
    QPageLayout PageLayout() const { return m_layout; }
    // Takes the paper size and orientation of the layout (the margins stay
    // the document's own, in twips).
    void SetPageLayout(const QPageLayout& layout);
    void SetOrientation(QPageLayout::Orientation o);
    int PageWidth() const;   // twips
    int PageHeight() const;  // twips
    int MarginLeft() const { return m_marginLeft; }
    int MarginRight() const { return m_marginRight; }
    int MarginTop() const { return m_marginTop; }
    int MarginBottom() const { return m_marginBottom; }
    void SetMarginLeft(int twips) { m_marginLeft = twips; }
    void SetMarginRight(int twips) { m_marginRight = twips; }
    void SetMarginTop(int twips) { m_marginTop = twips; }
    void SetMarginBottom(int twips) { m_marginBottom = twips; }

    // ---- texts: header and footer ("left|centre|right"), their fonts and
    // colours; the body font, colour and alignment (0 left, 1 right,
    // 2 centred) used by Paragraph; spacing before and after paragraphs.
    QString Header;
    QString Footer;
    QFont HeaderFont;
    QColor HeaderColor = Qt::black;
    QFont FooterFont;
    QColor FooterColor = Qt::black;
    QFont Font;
    QColor TextColor = Qt::black;
    int TextAlign = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int CurrentX = 0;
    int CurrentY = 0;
    // Twips above the bottom margin that paragraphs and the grid leave free,
    // for overlays that must stay on the paper (page numbers under a narrow
    // margin).
    int BottomReserve = 0;

    // ---- the document
    void StartDoc();
    // Prints one paragraph at the current position (a new page when it does
    // not fit); in an overlay it is placed on the overlay's page.
    void Paragraph(const QString& text);
    // Draws the grid's shown rows and columns as it shows them (alignment,
    // colours, fonts, lines, merged cells), across as many pages as it needs,
    // its caption rows repeated at the top of every page; a grid wider than
    // the printable width is scaled down to it.
    void RenderGrid(const PlatformGrid* grid);
    // Ends the document: the end-of-document notice lets the owner add its
    // overlays (page numbers) on the pages FirstOverlayPage() to
    // LastOverlayPage(). A document kept whole has them all at hand; one
    // printed as it is laid out (PrintAsLaidOut) has only the page just laid
    // out, and the notice comes for each page printed, its number then known
    // with the count of the pages.
    void EndDoc();
    void KillDoc();
    int PageCount() const;
    bool Building() const { return m_building; }
    int FirstOverlayPage() const;
    int LastOverlayPage() const;
    void StartOverlay(int page);
    void EndOverlay();
    // Every text drawn on a page (tests and look-ups), in drawing order, and
    // the same with the box (twips) each is drawn in and its font (sized in
    // twips).
    QStringList PageTexts(int page) const;
    struct TextBox {
        QRect rect;
        QString text;
        QFont font;
    };
    QVector<TextBox> PageTextBoxes(int page) const;

    // ---- output
    // Paints every page on the printer (or PDF writer) and returns the number
    // of pages printed.
    int PrintTo(QPrinter* printer) const;
    // Writes the document to a PDF file; false when it cannot be written.
    bool PrintToPdf(const QString& fileName) const;
    // The system's print dialog at once (nothing is laid out before it), then
    // the pages it asked for printed as they are laid out (PrintAsLaidOut);
    // without a printer the dialog writes a PDF file that the worker names.
    // currentPage > 0 offers that page as the current one. False when the
    // dialog was cancelled.
    bool PrintDoc(QWidget* dialogParent, const std::function<void()>& build, int currentPage = 0);
    // Prints on a printer already set up (by the print dialog: its range,
    // current page, copies) the document that `build` builds (StartDoc to
    // EndDoc), one page at a time: a first run of `build` counts the pages
    // (every page carries their number), then each page asked for is laid
    // out, painted and dropped, and the run ends after the last of them; a
    // few pages asked for (at most twenty) are instead kept from the count
    // and printed once it is known. Only those or a page are ever held,
    // whatever the document's length; a long run shows the progress window,
    // whose cancel ends it. Returns the sheets printed (0: none).
    int PrintAsLaidOut(QPrinter* printer, const std::function<void()>& build, int currentPage = 0);
    // The same to a PDF file, every page once.
    int PrintToPdf(const QString& fileName, const std::function<void()>& build);
    // The page shown in the document's preview (0 while it is not shown).
    int PreviewPage() const;
    // The printer setup (0) or page setup (1) dialog; true when confirmed (the
    // page size, orientation and, from the page setup, margins are taken).
    bool PrintDialog(int which, QWidget* dialogParent);
    // Shows the current document in the preview widget that fills this one.
    void RefreshPreview();

    // A font as it is measured and drawn in twips.
    static QFont TwipsFont(const QFont& f);

signals:
    void EndDocNotice();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Item {
        enum Kind { Text, Fill, Frame };
        Item() = default;
        Item(Kind k, const QRect& r, const QString& t, const QFont& f, const QColor& c, int fl)
            : kind(k), rect(r), text(t), font(f), color(c), flags(fl) {}
        Kind kind = Text;
        QRect rect;  // twips
        QString text;
        QFont font;  // twips font
        QColor color;
        int flags = 0;
        // A grid cell's text as broken into lines for its column (empty:
        // the text is drawn by the flags).
        QStringList lines;
        int lineHeight = 0;
    };
    struct Page {
        QVector<Item> items;
    };

    void newPage();
    // Printing as laid out: the page just laid out is done (printed when it
    // is asked for); whether its page is kept (drawn) at all; whether the
    // laying out goes on at the next row of the grid.
    void finishPage();
    void outputPage();
    bool keepsPage() const;
    bool flowOn(qint64 rows);
    int bodyWidth() const { return PageWidth() - m_marginLeft - m_marginRight; }
    int bodyBottom() const { return PageHeight() - m_marginBottom; }
    int flowBottom() const { return bodyBottom() - std::max(0, BottomReserve); }
    void paintPage(QPainter& p, int index) const;
    void configurePrinter(QPrinter& printer) const;

    QPageLayout m_layout;
    int m_marginLeft = 1440;
    int m_marginRight = 1440;
    int m_marginTop = 1440;
    int m_marginBottom = 1440;
    QVector<Page> m_pages;
    bool m_building = false;
    int m_overlayPage = -1;
    QPrintPreviewWidget* m_preview = nullptr;
    QPrinter* m_previewPrinter = nullptr;

    // Printing as laid out: the pass that counts the pages, or one that
    // prints those asked for; each page is dropped as the next begins.
    enum class Flow { Keep, Count, Print };
    Flow m_flow = Flow::Keep;
    PrintRun* m_run = nullptr;
    QPrinter* m_runPrinter = nullptr;
    int m_pageNo = 0;             // the page being laid out, from 1
    int m_pageTotal = 0;          // the document's pages, as counted
    int m_lastWanted = INT_MAX;   // the last page asked for
    bool m_stopped = false;       // nothing more is laid out in this pass
    int m_overlayFirst = 1;
    int m_overlayLast = 0;
    // Progress, in rows laid out: in this pass; in the counting pass; up to
    // the end of the last page asked for; and the print passes done.
    qint64 m_rowsDone = 0;
    qint64 m_rowsCounted = 0;
    qint64 m_rowsToLast = -1;
    int m_passesDone = 0;
    // The few pages asked for, kept from the counting pass.
    static constexpr int kGatheredPages = 20;
    struct Gathered {
        int number = 0;
        Page page;
    };
    bool m_gather = false;
    QVector<Gathered> m_gathered;
};
