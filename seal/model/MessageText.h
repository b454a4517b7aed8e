// Engine messages in the user's language: looked up under MessageContext in
// the translators the program installed (none: the English source).
#pragma once
#include <QString>
#include <exception>
#include <vector>

#include "platform/Message.h"

// "field: text", the text translated; the field stays as the file spells it.
QString MessageText(const TMessage& message);
// The text alone, translated.
QString MessageTextOnly(const TMessage& message);
// An error's message as shown to a person: an engine message translated,
// any other error's text as it is.
QString ErrorText(const std::exception& error);
