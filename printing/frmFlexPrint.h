#pragma once
// frmFlexPrint: the print preview through which every list window prints.
// The list arrives in the shared print table (PrintTable.h says how a list
// window hands it over) and is shown as a page of the printer's paper: the
// title and the other page texts, the table, the red line at the right edge
// of the printable width. The worker transposes the table, switches to the
// printed document's own preview, sets up printer and page, and prints.
//
// Creating the window does not load it: loading (which fills the table from
// the print table) runs at the caller's first write of a page text, or at
// the show. The window is shown modally and releases itself when closed, so
// every print starts from a freshly loaded window.
#include <QDialog>
#include <QFrame>
#include <QTextEdit>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QVector>
#include <functional>

class PlatformGrid;
class PagePrinter;
class frmFlexPrtStyle;
class QFileDialog;
class QAction;
class QTimer;

class QMenu;
class QMenuBar;
class QScrollBar;


class frmFlexPrint : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString m_strApp MEMBER m_strApp)
    Q_PROPERTY(int m_iSimplePrint MEMBER m_iSimplePrint)
    Q_PROPERTY(int m_iAddOrder MEMBER m_iAddOrder)
public:
    explicit frmFlexPrint(QWidget* parent = nullptr);
    ~frmFlexPrint() override;

    // ---- public members of the hand-over
    QString m_strApp;       // report name ("" hides the template menu)
    int m_iSimplePrint = 0;  // 1: the lines carry no record numbers
    int m_iAddOrder = 0;     // 1: column 0 shows and prints row numbers

    // ---- controls
    QMenuBar* menuBar = nullptr;
    QWidget* clientArea = nullptr;  // the window's inner area
    QWidget* Frame1 = nullptr;      // the page
    QVector<QTextEdit*> lblInfo;    // page texts; 0..6 written by the caller
    QTextEdit* txtAdd = nullptr;
    PlatformGrid* grdOrder = nullptr;
    QFrame* lineScope = nullptr;
    QScrollBar* vsb = nullptr;
    QScrollBar* hsb = nullptr;
    PagePrinter* vpOrder = nullptr;

    // Menus (by the names their objects carry) and their items.
    QAction* menuSetup = nullptr;
    QAction* menuChan = nullptr;
    QAction* menuPage = nullptr;
    QAction* menuPrint = nullptr;
    QAction* menuPreview = nullptr;
    QMenu* mnuData = nullptr;
    QAction* menuTransPos = nullptr;
    QAction* menuExitTransPos = nullptr;
    QMenu* menuExport = nullptr;
    QMenu* menuCustom = nullptr;
    QMenu* menuLabel = nullptr;
    QMenu* menuGrid = nullptr;
    QMenu* menuDisplay = nullptr;
    QMenu* menuInsert = nullptr;
    QVector<QAction*> menuNewCol;
    // The pop-up menu that the last right click opened (nullptr: none).
    QMenu* LastPopup() const { return m_lastPopup; }

    // ---- hand-over
    Q_INVOKABLE void SetInfoText(int index, const QString& text);
    Q_INVOKABLE QString InfoText(int index) const;
    Q_INVOKABLE void EnsureLoaded();
    bool IsLoaded() const { return m_loaded; }
    Q_INVOKABLE void ShowModal();

    // ---- fills and page (the notice preview frmPrtABF has its own fill,
    // fitting, layout and document, so these four are virtual)
    virtual void initRawGrid(PlatformGrid* grid);
    void initRawGridTransPos(PlatformGrid* grid);
    virtual void ProperSize();
    void subRedLine(QFrame* line);
    // The layout of the page for the window's inner size (its resize handler).
    virtual void subLayout();
    // Builds the printed document from the page texts and the table.
    virtual void subPrintDoc();
    // Writes the document to a PDF file as it is built, a page at a time,
    // then discards it (printing without the dialog); the number of pages
    // written.
    int PrintToPdf(const QString& fileName);
    // After a confirmed printer or page setup: the document is built again
    // and the page laid out again for the new paper.
    void subAfterPageSetup();

    // Geometry of a control of the page in twips (left, top, width, height);
    // the page itself relative to the window's inner area.
    QRect Twips(const QWidget* control) const { return m_twips.value(control); }
    // Places a control of the page in twips (the text commands resize texts).
    void SetTwips(QWidget* control, const QRect& twips) {
        place(control, twips.x(), twips.y(), twips.width(), twips.height());
    }

    // ---- reshaping the table (the pop-up menus "表格操作" and "展现样式")
    // The column commands act on m_iCurCol; the display commands on the
    // highlighted selection, or on the whole grid while none is highlighted.
    void subSortCol(int order);              // 1 ascending, 2 descending
    void subColAlign(int code);              // 1, 4, 7: the current column
    void subDataAlign(int code);             // the selection or every data cell
    void subTextStyle(int style);            // 0 flat, 1 raised, 2 inset
    void subDataFont(const QFont& font);     // after the font dialog
    void subCutCol();                        // "删除列"
    void subSelectCol();                     // "选中列"
    void subUnionCol(bool merge);            // "合并相同项" / "取消合并相同项"
    void subNewCol(int index);               // an item of "插入列"
    // The style dialog on its colours (0) or grid-line (1) page, modal.
    void subShowStyle(int mode);
    frmFlexPrtStyle* StyleDialog();
    // The edit guard: captions everywhere, data cells of custom columns only.
    bool grdOrder_BeforeEdit(int row, int col) const;
    // Fills a MARC subfield column from its spec in the identity row.
    void subShowMarc(int col);
    // The value of a MARC subfield cell for a line's record number.
    static QString MarcCellValue(const QString& recNo, const QString& cn, const QString& us);
    // A page text entered in txtAdd (Enter): a new page text unless blank.
    void subAddText();
    // The commands for one page text (nothing opens them: no text is current).
    void subLabelFont(const QFont& font);
    void subLabelHide();
    void subLabelColor(const QColor& color);
    void subLabelDel();
    QAction* menuHide = nullptr;

    // Font and colour choices: the platform dialogs (not native), so Cancel
    // is seen; false when the worker cancelled.
    static bool PickFont(QWidget* parent, const QFont& initial, QFont& chosen);
    static bool PickColor(QWidget* parent, const QColor& initial, QColor& chosen);

    // ---- exports (menu "导出(&E)"). One save dialog per window keeps what
    // the window's earlier exports set (a default extension, a folder).
    QFileDialog* dlgFile = nullptr;
    // Shows the save dialog with the title and filter; a default extension
    // and a folder only when given (null keeps the earlier export's). "" when
    // the worker cancelled.
    QString ChooseExportFile(const QString& title, const QString& filter, const QString* defaultExt,
                             const QString* initDir);
    // The design page texts 0..6 as the exports write them.
    QStringList ExportPageTexts() const;
    void subExpText(PlatformGrid* grid);
    // The writing steps after the save dialog (tests call them with a path).
    void subExpTextFile(PlatformGrid* grid, const QString& path);
    void subExpToExcelFile(PlatformGrid* grid, const QString& path, const QString& info, const QString& title);
    void menuExp04_Click();
    void menuExp05_Click();
    void menuExp03_Click();
    void menuExp02_Click();
    void subExpToExcel(PlatformGrid* grid, const QString& info, const QString& title);
    void subExpToAccess(PlatformGrid* grid, int firstRow);

    // ---- private state (kept public for the window's tests)
    bool m_blnPageView = true;
    int m_iClickX = 0;
    int m_iClickY = 0;
    int m_iFirstText = 7;
    int m_iLastText = 0;
    int m_iCurText = -1;
    QFont m_fntText;
    int m_iLastColMenu = 0;
    QVariant m_vntMouseRow;
    int m_iCurCol = 0;

    // Tests: called when the preview has been shown (modally), instead of
    // waiting for the worker; the hook usually reads the window and closes it.
    static void SetShownHook(std::function<void(frmFlexPrint*)> hook);

public slots:
    void menuTransPos_Click();
    void menuExitTransPos_Click();
    void menuSetup_Click();
    void menuPage_Click();
    void menuPreview_Click();
    void menuPrint_Click();
    void vsb_Change(int value);
    void hsb_Change(int value);
    void Frame1_MouseDown(Qt::MouseButton button, int xTwips, int yTwips);
    void Frame1_DblClick();
    virtual void grdOrder_MouseDown(Qt::MouseButton button, int row, int col);
    void grdOrder_DblClick(int row, int col);
    void grdOrder_AfterSort(int col, int order);
    void grdOrder_AfterUserResize(int col);
    void grdOrder_BeforeSelChange();
    void menuDataFont_Click();
    void menuFont_Click();
    void menuColor_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    virtual void Form_Load();
    void Form_Unload();
    // Where the page numbers stand on every page (twips from the top).
    virtual int PageNumberTop() const;
    // The page text `index` that subAddText adds, made from the entry box
    // (its font, colour and text) and placed at `box` (twips).
    virtual QTextEdit* NewPageText(int index, const QRect& box);
    // Steps of the layout shared with the notice preview: the page as wide
    // as the printer's page and centred, the printer control filling the
    // window, the scroll bars. False when nothing is to be laid out (not
    // loaded yet, or minimised).
    bool subLayoutPage();
    void place(QWidget* w, int left, int top, int width, int height);
    void placeLeft(QWidget* w, int left);
    void placeTop(QWidget* w, int top);
    void beginFill(PlatformGrid* grid, int cols);
    void rehide();

    bool m_loaded = false;
    QHash<const QWidget*, QRect> m_twips;

private:
    void buildMenus();
    void subPrintText(QTextEdit* box);
    void vpOrder_EndDoc();
    void applyAlignmentRule(PlatformGrid* grid);
    void finishFill(PlatformGrid* grid);
    void fitRowNumbers(PlatformGrid* grid);

    // The alignment of the table in its normal form, by print-table column
    // (0 the row numbers), kept when it is transposed.
    struct KeptAlignment {
        Qt::Alignment caption;
        Qt::Alignment cells;
        bool uniform = false;  // every line of the column aligned alike
    };
    void keepAlignment();
    void restoreAlignment();
    QHash<int, KeptAlignment> m_keptAlignment;
    bool m_blnTransposed = false;
    // A click on the caption of a MARC subfield column sorts only when no
    // second click makes it a double-click (which opens the column's boxes).
    bool marcCaptionAt(const QPoint& headerPos, int& section) const;
    QTimer* m_captionClick = nullptr;
    int m_captionClickSection = -1;
    bool m_captionDblClicked = false;
    bool m_forwardingRelease = false;

    bool m_unloaded = false;
    QMenu* m_lastPopup = nullptr;
    frmFlexPrtStyle* m_frmStyle = nullptr;
    void connectEditCommands();
    void connectExportCommands();
    void refitAfterColumnChange();
};
