#pragma once
// The search syntax of the table's filter fields: words joined by "and",
// "or" and parentheses, each word searched anywhere in one field with the
// program's LIKE (so "*", "?", "#" and "[...]" typed by the user keep their
// meaning; a text made only of "*" or only of "?" is searched as itself).
//
// A text holding neither " and " nor " or " is one word, parentheses
// included. Otherwise the text is split at "(", ")", " and " and " or "
// (ignoring case) into words and connectors, and must make a well-formed
// expression; a malformed one (unbalanced parentheses, two connectors in a
// row, an empty pair of parentheses) raises platform::Error 3075, which the
// grid takes as "leave the rows as they are".

#include <QString>
#include <QVariantList>

// The condition on the field as SQL text with the words embedded as quoted
// literals (the form handed to other views). The text arrives unquoted.
QString Build_search_condition(const QString& field, const QString& text);

// The same condition with every word bound: "?" in the SQL, the LIKE
// patterns appended to params in order.
QString Build_search_condition(const QString& field, const QString& text, QVariantList& params);

// The LIKE pattern of one word: "*" + word + "*", a word made only of "*" or
// only of "?" made literal as Sql_escape does inside patterns.
QString Search_word_pattern(const QString& word);
