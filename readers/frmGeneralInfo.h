#pragma once
// frmGeneralInfo: what the union-card service knows about a union card
// (caption "通用证信息"): the card's details, its current loans, its lending
// history and its overdue fines, one tab each. The reader window hands the
// card's id over in G_Cert_id whenever it shows a reader holding a union
// card, and shows this window modally on its key "General". The window only
// shows the service's answers; nothing is written anywhere.
//
// The answers come from outside and are held to what the pages can show:
// detail fields beyond the 27 boxes, records beyond the count and fields
// beyond a grid's columns are ignored; a state that is no number reads as
// any other number; a count far above the records that came (a damaged
// answer) gives only the records that came, so the window never builds
// millions of empty rows.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

class InetTransfer;
class PlatformGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QShowEvent;
class QTabWidget;

class frmGeneralInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString G_Cert_id MEMBER G_Cert_id)

public:
    // Detail boxes and the boxes whose fields are numbers shown as states.
    static constexpr int kDetailFields = 27;
    static constexpr int kReaderStateField = 21;
    static constexpr int kCardStateField = 25;
    static constexpr int kPasswordField = 16;
    // Query kinds of the three lists.
    enum { KIND_LEND = 1, KIND_LEND_HIST = 2, KIND_DEBT = 3 };
    // Columns of the lists that the window reads.
    enum { COL_MARC_NO = 5, COL_DUE_DATE = 13, COL_DEBT_STATE = 16 };
    // Above this many records, a count the answer does not back with records
    // is taken for damage: only the records received are listed.
    static constexpr qint64 kMaxUnbackedCount = 10000;

    explicit frmGeneralInfo(QWidget* parent = nullptr);

    // The union card to look up (written by the reader window).
    QString G_Cert_id;

    InetTransfer* inetGeneral = nullptr;
    QTabWidget* tabGeneral = nullptr;
    QGroupBox* fraInfo[4] = {};
    QLineEdit* txtGeneral[kDetailFields] = {};
    PlatformGrid* spdLend = nullptr;
    PlatformGrid* spdLendHist = nullptr;
    PlatformGrid* spdDebt = nullptr;

    // Preparing the window: centred, the details tab selected, the lists in
    // the user's standard font.
    void Form_Load();
    // A tab chosen: its page is asked anew.
    void tabGeneral_Click(int tab);

    void subShowDetail();
    void subShowLend();
    void subShowLendHist();
    void subShowDebt();

    // ---- the answers, as the pages read them
    // The 27 detail fields of a details answer ("" where it has fewer).
    static QStringList DetailFields(const QString& answer);
    // The state texts of fields 21 (the reader) and 25 (the card).
    static QString ReaderStateText(const QString& field);
    static QString CardStateText(const QString& field);
    // The number a count field starts with (0 when it starts with none).
    static qint64 ListCount(const QString& field);
    // The grid rows of a list answer: cells from column 0 (empty) to column
    // `columns`, one row per counted record.
    static QVector<QStringList> ListRows(const QString& answer, int columns);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void subBuildControls();
    QWidget* subBuildDetailPage();
    // The steps the three lists share: empty the grid, ask, fill, colour.
    void subShowList(PlatformGrid* grid, int kind, int columns);
    void subColourRows(PlatformGrid* grid, int columns, const QString& today);
};
