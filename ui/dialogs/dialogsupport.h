#pragma once

class QDialog;
class QEvent;
class QLabel;

/// Gives an information dialog its common look: Arial 14 pixels as the main window, a fixed
/// client size (no resizing border) and a place in the middle of the screen.
void setUpInfoDialog(QDialog *dialog, int clientWidth, int clientHeight);

/// Draws a label as a link: underlined blue (bold when asked) with a hand cursor.
void styleLinkLabel(QLabel *label, bool bold);

/// Whether event is a left-button release inside a link label, which counts as its click.
bool isLinkClick(const QLabel *label, const QEvent *event);

/// Fits link labels to their (possibly translated) text, so blank space beside a link is
/// not clickable.
void fitLinkLabel(QLabel *label);
