// A Qt generic plugin for tests of the suite's programs: loaded into a real program through
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS, it answers that program's message boxes as a user
// would. Each message box is printed on standard output as
//   alert: <text> | <informative text> | <button> | <button> ...
// with the buttons in the order Qt lays them out and a "*" after the default button,
// and then the button named next in MOORLINE_ALERT_ANSWERS (comma-separated) is clicked; with
// no answer left, the escape button is.
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

class AlertAnswerer : public QObject {
public:
    AlertAnswerer() {
        answers_ = QString::fromUtf8(qgetenv("MOORLINE_ALERT_ANSWERS")).split(u',');
        if (answers_.size() == 1 && answers_.front().isEmpty())
            answers_.clear();
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &AlertAnswerer::look);
        timer_.start();
    }

private:
    void look() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || box == answered_)
                continue;
            answered_ = box;
            answer(*box);
            return;
        }
    }

    void answer(QMessageBox& box) {
        QString line = "alert: " + box.text() + " | " + box.informativeText();
        for (QAbstractButton* button : box.buttons())
            line += " | " + button->text() +
                    (button == static_cast<QAbstractButton*>(box.defaultButton()) ? "*" : "");
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        const QString wanted = answers_.isEmpty() ? QString() : answers_.takeFirst();
        for (QAbstractButton* button : box.buttons()) {
            if (!wanted.isEmpty() && button->text() == wanted) {
                button->click();
                return;
            }
        }
        if (QAbstractButton* escape = box.escapeButton())
            escape->click();
        else
            box.reject();
    }

    QStringList answers_;
    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

class AlertAnswererPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "AlertAnswerer.json")
public:
    QObject* create(const QString&, const QString&) override { return new AlertAnswerer; }
};

} // namespace

#include "AlertAnswerer.moc"
