#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>
#include <type_traits>

// A form object looked up by name for a test. When a form loses or renames
// the object, the test case fails with the name, and goes on with a hidden
// stand-in widget instead of crashing the whole test program on a null
// pointer (and hiding every later case). The stand-in belongs to no form, so
// no later lookup finds it, and goes when the searched parent goes.
#define FORM_CHILD(Type, parent, name) formChild<Type>((parent), (name), __FILE__, __LINE__)

template <class T>
T *formChild(const QObject *parent, const QString &name, const char *file, int line)
{
    static_assert(std::is_base_of_v<QWidget, T> && std::is_constructible_v<T, QWidget *>,
        "form objects are widgets");
    if (parent) {
        if (T *child = parent->findChild<T *>(name))
            return child;
    }
    const QByteArray message
        = QStringLiteral("no %1 named \"%2\" in %3 \"%4\"")
              .arg(QLatin1String(T::staticMetaObject.className()), name,
                  QLatin1String(parent ? parent->metaObject()->className() : "(null parent)"),
                  parent ? parent->objectName() : QString())
              .toUtf8();
    QTest::qFail(message.constData(), file, line);
    T *standIn = new T(nullptr);
    if (parent)
        QObject::connect(parent, &QObject::destroyed, standIn, [standIn] { delete standIn; });
    return standIn;
}

template <class T, class Parent>
T *formChild(const std::unique_ptr<Parent> &parent, const QString &name, const char *file, int line)
{
    return formChild<T>(static_cast<const QObject *>(parent.get()), name, file, line);
}
