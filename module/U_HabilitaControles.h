#pragma once

class QWidget;

namespace norix::module {

// Enables or disables the controls inside a container for data entry: single-line edits become
// read-only (so their text stays readable), other input controls are enabled or disabled, and
// labels, panels and group boxes are left as they are. Children are handled before their parent.
void HabilitaControles(QWidget* container, bool habilitado);

}  // namespace norix::module
