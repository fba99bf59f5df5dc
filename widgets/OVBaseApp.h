#pragma once

#include <QApplication>

// The application object's base: carries the resource root under which the
// kit finds its look-dependent pictures.
class OVBaseApp : public QApplication {
    Q_OBJECT
public:
    OVBaseApp(int& argc, char** argv);
    ~OVBaseApp() override;

    QString resourceRoot() const { return m_resourceRoot; }

private:
    QString m_resourceRoot;
};
