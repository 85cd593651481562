#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every error box of the program goes through here: a critical box with one OK button, its
// text shown as plain text (names from the camera, from files or from the user are never
// read as markup), and noted for the diagnostic report. `advice`, when given, says below the
// text what the user can do.
void showErrorBox(QWidget* parent, const QString& title, const QString& text, const QString& advice = QString());

// What an error box says: what happened, and what the user can do (may be empty).
struct ErrorText
{
    QString text;
    QString advice;
};

// Called with each box's title and text before it shows; one taker at a time (the
// diagnostic report), none to stop.
void setErrorBoxTaker(std::function<void(const QString& title, const QString& text)> taker);
