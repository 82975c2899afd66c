// A request to the high-score service through the class library's HTTP client.
#include "game/dialogs/ScoreRequest.h"

#include "io/BufferedReader.h"
#include "io/InputStreamReader.h"
#include "lang/ObjectLock.h"
#include "net/URL.h"
#include "net/URLConnection.h"

namespace {

// Fetches one address in run and gathers the reply in m_reply, setting m_done as its last act.
// cancel may be called meanwhile from another thread, so m_connection and m_cancelled are touched
// there only under the object's lock. The reply is filled without that lock and should be read
// only once m_done is set.
const int kChunk = 1023;

// Appends a chunk, growing the text by doubling so a long reply is not copied once per chunk.
void appendChunk(lang::String& text, const char* chunk, int count) {
    // One character more than the text needs. With capacity 1024, length 1000 and a chunk of 100,
    // needed is 1101 and the capacity grows to 2048.
    const int needed = text.length() + count + 1;
    if (needed > text.capacity()) {
        text.ensureCapacity(needed > 2 * text.capacity() ? needed : 2 * text.capacity());
    }
    text.append(lang::String(chunk, 0, count));
}

} // namespace

ScoreRequest::ScoreRequest(int mode, const lang::String& address)
    : m_mode(mode), m_address(address), m_reply(nullptr), m_done(false), m_connection(nullptr),
      m_cancelled(false) {}

ScoreRequest::~ScoreRequest() {
    delete m_reply;
}

bool ScoreRequest::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ScoreRequest") == 0 || Object::isInstanceOf(className) ||
           Runnable::isInstanceOf(className);
}

void ScoreRequest::cancel() {
    ObjectLock hold(this, true);
    // The flag is kept even when no connection exists yet; run finds it and aborts as soon as it
    // has one.
    m_cancelled = true;
    if (m_connection != nullptr) {
        m_connection->abort();
    }
}

void ScoreRequest::run() {
    net::URL url(m_address.getBytes());
    net::URLConnection* connection = url.openConnection();
    {
        ObjectLock hold(this, true);
        // Storing the connection and testing the flag under one lock means a cancel is not lost:
        // either it finds the connection, or the flag is seen here.
        m_connection = connection;
        if (m_cancelled && connection != nullptr) {
            connection->abort();
        }
    }
    if (connection != nullptr) {
        connection->setTimeout(kTimeout);
        io::InputStream* stream = connection->getInputStream();
        if (stream != nullptr) {
            io::InputStreamReader* reader = new io::InputStreamReader(stream);
            io::BufferedReader* buffered = new io::BufferedReader(reader);
            char chunk[kChunk + 1];
            int count;
            while ((count = buffered->read(chunk, 0, kChunk)) > 0) {
                // Created with the first chunk, so the reply stays null when nothing was received.
                if (m_reply == nullptr) {
                    m_reply = new lang::String();
                }
                appendChunk(*m_reply, chunk, count);
            }
            buffered->close();
            buffered->release();
            reader->release();
            stream->release();
        }
        {
            ObjectLock hold(this, true);
            // Cleared under the lock before the release below, so that cancel cannot abort a
            // connection already given up.
            m_connection = nullptr;
        }
        connection->release();
    }
    // Also set when no connection was made: it means finished, not succeeded.
    m_done.store(true);
}
