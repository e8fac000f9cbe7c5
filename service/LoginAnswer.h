#pragma once

#include <QString>

// What a successful sign-in hands over to the global state.
struct TLoginAnswer {
    QString token;
    int id = 0;
    QString name;
    QString email;
    QString avatar_url;
    bool adm = false;
};

struct TLoginAnswerReading {
    enum Kind {
        NotAnObject, // the answer is no JSON object: nothing is taken from it
        NoToken, // an object without a token: no sign-in answer (a network login page, a proxy)
        TooDeep, // nested deeper than kMaxJsonDepth: not read, nothing is taken from it
        Incomplete, // a token without the user or one of the user's keys
        Complete,
    };
    Kind kind = NotAnObject;
    TLoginAnswer answer; // filled when Complete
};

// Reads the body of a status-200 sign-in answer, without recursion and within the nesting
// bound whatever the answer holds. Strings are taken as the strings they are;
// id is the integer its text (a number's JSON text, or a string) spells, else 0; adm is true
// for the literal true and the string "true".
TLoginAnswerReading ReadLoginAnswer(const QString& body);
