#pragma once

class QWidget;

namespace norix::module {

// Where one Qt class stands for several kinds of control of the screens' design, the widget names
// its kind in this dynamic property (a text such as "TDBLookupComboBox"). HabilitaControles reads
// it for push buttons ("TcxButton": the component library's button, left alone), combo boxes
// ("TDBLookupComboBox": switched; any other combo box is left alone), group boxes ("TRadioGroup",
// "TcxRadioGroup": switched as one control; any other group box is left alone) and item views
// ("TcxGrid": switched; a plain grid is left alone).
inline constexpr char classeControleProperty[] = "norixClasseControle";

// Enables or disables the controls inside a container for data entry, children before their
// parent: single-line edits become read-only (so their text stays readable); spin, numeric, date
// and memo edits, push and speed buttons, check boxes, radio groups, lookup combo boxes and the
// component library's grids are enabled or disabled; every other control (labels, panels, group
// boxes, plain combo boxes, single radio buttons, plain grids, the component library's buttons)
// stays as it is.
void HabilitaControles(QWidget* container, bool habilitado);

}  // namespace norix::module
