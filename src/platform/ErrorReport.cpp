/*
 * Turns a caught exception into a kind, a message and an address, and shows them in a modal box.
 * Both reports start from the same description and differ in the wording, in the box's title and
 * in what they leave behind: one also writes to standard error and returns a status, the other
 * just returns once the box is closed.
 */
#include "platform/ErrorReport.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "database/Errors.h"
#include "platform/Application.h"

namespace {

QString typeName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, so free must release it. "St13runtime_error"
    // becomes "std::runtime_error"; on failure the raw name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

QString addressText(const void* address)
{
    // Fixed width, as the addresses of one program are easiest to compare that way.
    return QStringLiteral("%1").arg(quintptr(address), int(sizeof(void*) * 2), 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The pointer must hold an exception, as rethrowing a null one is undefined.
FailureReport describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const zindra::Error& e) {
        return {QString::fromUtf8(e.kind()), QString::fromUtf8(e.what()), e.address()};
    } catch (const std::exception& e) {
        // typeid on the reference gives the type thrown, not std::exception.
        return {typeName(typeid(e)), QString::fromUtf8(e.what()), nullptr};
    } catch (...) {
        // For a thrown value of another type, such as an int, the runtime still knows the type's
        // name.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? typeName(*type) : QStringLiteral("unknown"), QStringLiteral("Errore sconosciuto"), nullptr};
    }
}

QString formatLastChanceMessage(const QString& kind, const QString& module, const void* address,
                                const QString& message)
{
    const QString stop = message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    // All the texts go in by one arg() call, so a "%1" inside a message is not taken for a place
    // to fill.
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5")
        .arg(kind, module, addressText(address), message, stop);
}

QString eventLoopMessage(const QString& message)
{
    // Compares character codes: a message ending in a letter or digit gains a full stop, one
    // ending in ".", "!" or ")" does not, and an empty one stays empty.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

int reportLastChanceFailure(std::exception_ptr failure)
{
    const FailureReport report = describeFailure(failure);
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString text = formatLastChanceMessage(report.kind, module, report.address, report.message);
    // Written before the box opens, so the text is out even if the box cannot be shown.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), text, QMessageBox::Ok);
    box.exec();
    return 1;
}

void reportEventLoopFailure(std::exception_ptr failure)
{
    const FailureReport report = describeFailure(failure);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), eventLoopMessage(report.message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
