// window::PictureBatch: noting pictures on the opening thread, decoding them on a few threads.
#include "window/PictureBatch.h"

#include "lang/Exception.h"
#include "window/ImageBase.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

namespace window {

namespace {

thread_local PictureBatch* openBatch = nullptr;

// Decodes pictures from the shared list until none is left; a picture that throws is left as it
// is (its load names what went wrong).
void decodeFrom(const std::vector<ImageBase*>& images, std::atomic<size_t>* next) {
    for (size_t i = (*next)++; i < images.size(); i = (*next)++) {
        try {
            images[i]->loadNow();
        } catch (lang::Exception* error) {
            error->release();
        }
    }
}

} // namespace

PictureBatch::PictureBatch() : m_outer(openBatch), m_open(true) {
    openBatch = this;
}

PictureBatch::~PictureBatch() {
    close();
    releaseAll();
}

void PictureBatch::close() {
    if (!m_open)
        return;
    m_open = false;
    if (openBatch == this)
        openBatch = m_outer;
}

void PictureBatch::releaseAll() {
    for (ImageBase* image : m_images)
        image->release();
    m_images.clear();
}

bool PictureBatch::note(ImageBase* image) {
    PictureBatch* batch = openBatch;
    if (batch == nullptr)
        return false;
    if (std::find(batch->m_images.begin(), batch->m_images.end(), image) == batch->m_images.end()) {
        image->addRef();
        batch->m_images.push_back(image);
    }
    return true;
}

void PictureBatch::decode(int threads) {
    close();
    std::atomic<size_t> next{0};
    int helpers = std::min(threads, int(m_images.size())) - 1;
    std::vector<std::thread> started;
    for (int i = 0; i < helpers; ++i) {
        try {
            started.emplace_back(decodeFrom, std::cref(m_images), &next);
        } catch (const std::system_error&) {
            break; // fewer threads: the calling one decodes the rest
        }
    }
    decodeFrom(m_images, &next);
    for (std::thread& thread : started)
        thread.join();
}

} // namespace window
