// window::PictureBatch: pictures wanted together, decoded together on a few threads. While a batch
// is open on a thread, an ImageBase::load there notes the picture in the batch instead of decoding
// it; decode then decodes every noted picture, spread over threads, and returns when all are
// done. Pictures that are asked for by their pixels (getPixels, a named image made) still decode
// at once: their caller needs them now.
#pragma once

#include <vector>

namespace window {

class ImageBase;

class PictureBatch {
public:
    // Opens the batch on the calling thread (over any batch already open there).
    PictureBatch();
    // Closes the batch when still open and lets its pictures go (undecoded when decode did not
    // run).
    ~PictureBatch();
    PictureBatch(const PictureBatch&) = delete;
    PictureBatch& operator=(const PictureBatch&) = delete;

    // Notes image (once, with a reference of the batch's) when a batch is open on the calling
    // thread; false when none is, and the caller decodes it itself.
    static bool note(ImageBase* image);
    // Closes the batch and decodes what it noted on at most threads threads (the calling one
    // among them).
    void decode(int threads);
    // The pictures noted, in the order they were.
    const std::vector<ImageBase*>& pictures() const { return m_images; }

private:
    void close();
    void releaseAll();

    std::vector<ImageBase*> m_images;
    PictureBatch* m_outer;
    bool m_open;
};

} // namespace window
