#include "widgets/OVBaseApp.h"

#include "widgets/KitUtils.h"

OVBaseApp::OVBaseApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Translated so that a dark-look translation can move the root; no
    // translator is installed yet, so this is ":/Resources/" unless one is.
    m_resourceRoot = tr(":/Resources/");
    kitRegisterFontSubstitutes();
}

OVBaseApp::~OVBaseApp() = default;
