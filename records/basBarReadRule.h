#pragma once
// basBarReadRule: the reader barcode read rule of the workstation. Card
// scanners may deliver more than the reader code (a trailing marker, a track
// of several fields, a long number of which some positions matter); the rule
// turns the scanned text into the reader code before the reader is looked up.
//
// Two settings (application "LT", section "BarReadRule": "Used" "0"/"1",
// "Type" "True"/"False") and the rule file CFG/Lt/BarReadRule.ini (one piece
// "start,length" per line) make the rule; LoadBarReadRule reads them.
#include <QList>
#include <QString>

// One piece of the start-and-length kind, as the rule file holds it.
struct BarReadPair {
    QString start;   // 1-based character position
    QString length;  // number of characters
};

extern int g_intBarReadRuleUsed;     // 1: the scanning windows apply the rule
extern bool g_blnBarReadRuleType;    // true: start and length; false: separators
extern QList<BarReadPair> g_udtBarReadPair;

// Reads the two settings and the rule file (a blank line is no piece). A
// missing rule file leaves the pieces as they were; a setting that cannot be
// read ends the load there.
void LoadBarReadRule();

// The reader code read from a scanned text by the loaded rule (possibly
// empty: no reader code). The caller tests g_intBarReadRuleUsed first.
QString ApplyBarReadRule(const QString& code);

void ResetBarReadRule();
