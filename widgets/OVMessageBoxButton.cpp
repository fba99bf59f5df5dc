/*
 * A message box button that keeps the standard-button value it stands for, and takes a strip
 * picture and light text under any resource root but the default.
 */
#include "widgets/OVMessageBoxButton.h"

#include "widgets/OVBaseApp.h"

OVMessageBoxButton::OVMessageBoxButton(const QString& text, int standardButton, QWidget* parent)
    : OVButton(parent)
    , m_standardButton(standardButton)
{
    auto* app = qobject_cast<OVBaseApp*>(QCoreApplication::instance());
    // Without an OVBaseApp the default root applies, matching OVMessageBox::darkLook().
    const QString root = app ? app->resourceRoot() : QStringLiteral(":/Resources/");
    if (root != QLatin1String(":/Resources/")) {
        setButtonType(2);
        setPicturePlacement(0, 0, 0);
        setStripPicture(root + QStringLiteral("btnlowerpart.png"));
        QPalette pal;
        pal.setColor(QPalette::All, QPalette::ButtonText, QColor(208, 208, 208));
        setPalette(pal);
    }
    setText(text);
    setFocusAsHover(true);
}
