// A long binary value (picture, document content) bound as one statement
// parameter. The bytes are owned by the object; "locking" only hands out the
// pointer, since there is no movable global memory here.
#pragma once

#include <QByteArray>

class CLongBinary {
public:
    CLongBinary() = default;
    explicit CLongBinary(QByteArray data) : m_data(std::move(data)) {}
    virtual ~CLongBinary() = default;

    qsizetype GetLength() const { return m_data.size(); }
    const QByteArray& Data() const { return m_data; }
    QByteArray& Data() { return m_data; }
    void SetData(QByteArray data) { m_data = std::move(data); }

    // Pointer to the bytes for binding; stays valid until the data changes.
    char* Lock() { return m_data.data(); }
    void Unlock() {}

private:
    QByteArray m_data;
};
