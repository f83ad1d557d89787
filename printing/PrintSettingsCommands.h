#pragma once
// The preview's commands for output settings, user templates and history
// reports: "输出项设置(&C)" (menuChan), "模板(&M)" (menuCustom1 "保存用户设定",
// menuCustom2 "按用户模板打印") and "保存到历史报表" (menuSave).
class frmFlexPrint;

// Connects the commands of a newly created preview (called by the printing
// windows' registration for every preview it creates).
void ConnectPrintSettingsCommands(frmFlexPrint* preview);

// "输出项设置": the row-number switch read from the table, the settings rows
// filled from it, the dialog shown modally.
void menuChan_Click(frmFlexPrint* preview);
