// Linked into both start-up probes: ends the process right after the main window's first
// paint, so that a whole run from exec to exit is the start-up and nothing more.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>

namespace {

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && object->isWidgetType() &&
            qobject_cast<QMainWindow *>(static_cast<QWidget *>(object)->window())) {
            seen_ = true;
            // Queued, so the paint under way (the children, the flush) ends first; exit() rather
            // than quit(), which would close the window and run its close handlers.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaint(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
