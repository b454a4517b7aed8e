#include "seal/model/MessageText.h"

#include <QCoreApplication>

#include "platform/Errors.h"

namespace {

// The words the engine puts into its messages as arguments: the kinds of a
// JSON value and the units. Only the arguments that hold one of them are
// looked up: the others hold numbers, names of fields or the user's own
// texts, which are shown as they are even when they spell "mm".
constexpr const char* ArgumentWords[] = {
    QT_TRANSLATE_NOOP("TMessageArg", "null"),          QT_TRANSLATE_NOOP("TMessageArg", "true or false"),
    QT_TRANSLATE_NOOP("TMessageArg", "a number"),      QT_TRANSLATE_NOOP("TMessageArg", "a text"),
    QT_TRANSLATE_NOOP("TMessageArg", "a list"),        QT_TRANSLATE_NOOP("TMessageArg", "an object"),
    QT_TRANSLATE_NOOP("TMessageArg", "nothing"),       QT_TRANSLATE_NOOP("TMessageArg", "a fraction"),
    QT_TRANSLATE_NOOP("TMessageArg", "mm"),            QT_TRANSLATE_NOOP("TMessageArg", "degrees"),
};

bool HoldsAWord(TMessageKind kind, std::size_t index) {
    switch (kind) {
    case TMessageKind::ExpectedText:
    case TMessageKind::ExpectedNumber:
    case TMessageKind::ExpectedBool:
    case TMessageKind::ExpectedWhole:
    case TMessageKind::ExpectedObject:
    case TMessageKind::ExpectedList:
    case TMessageKind::ExpectedArc:
    case TMessageKind::ExpectedEmblem: return index == 0;
    case TMessageKind::OutOfRangeUnit:
    case TMessageKind::OutOfRangeSteps: return index == 3;
    case TMessageKind::NotMultiple: return index == 2;
    default: return false;
    }
}

std::string Argument(TMessageKind kind, std::size_t index, const std::string& arg) {
    if (!HoldsAWord(kind, index)) return arg;
    for (const char* w : ArgumentWords)
        if (arg == w) return QCoreApplication::translate("TMessageArg", w).toStdString();
    return arg;
}

}  // namespace

QString MessageTextOnly(const TMessage& m) {
    const QString pattern = QCoreApplication::translate(MessageContext, MessageSource(m.Kind));
    std::vector<std::string> args;
    args.reserve(m.Args.size());
    for (std::size_t i = 0; i < m.Args.size(); ++i) args.push_back(Argument(m.Kind, i, m.Args[i]));
    return QString::fromStdString(FillMessage(pattern.toStdString(), args));
}

QString MessageText(const TMessage& m) {
    if (m.Field.empty()) return MessageTextOnly(m);
    return QString::fromStdString(m.Field) + QStringLiteral(": ") + MessageTextOnly(m);
}

QString ErrorText(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        if (const TMessage* said = e->Said()) return MessageText(*said);
    return QString::fromUtf8(error.what());
}
