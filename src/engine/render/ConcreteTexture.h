#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

/// A texture that owns its pixels and its GPU texture. Pixels are RGBA32 with straight alpha.
class ConcreteTexture : public Texture {
public:
    /// Takes the surface (converted to RGBA32); prefer the Texture::from* functions.
    ConcreteTexture(SurfacePtr pixels, const TextureOptions& options);
    /// An empty texture of a pixel size (render targets).
    ConcreteTexture(int pixelWidth, int pixelHeight, const TextureOptions& options, bool renderTarget);
    ~ConcreteTexture() override;

    float regionWidth() const override { return static_cast<float>(_pixelWidth) / _scale; }
    float regionHeight() const override { return static_cast<float>(_pixelHeight) / _scale; }
    ConcreteTexture* root() override { return this; }
    const ConcreteTexture* root() const override { return this; }

    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }
    float textureScale() const { return _scale; }
    bool smoothing() const { return _smoothing; }
    bool isRenderTarget() const { return _renderTarget; }

    /// Pixels kept in memory: before upload, with keepPixels, or always under the null renderer.
    SDL_Surface* pixels() const { return _pixels.get(); }
    /// Replaces the pixels (same or new size) and re-uploads.
    void setPixels(SurfacePtr pixels);

    // --- for renderer backends ---
    void* nativeHandle() const { return _native; }
    Renderer* nativeOwner() const { return _owner; }
    void setNative(void* handle, Renderer* owner) {
        _native = handle;
        _owner = owner;
    }
    /// Drops the kept pixels once uploaded unless asked to keep them.
    void uploaded();

    /// A deferred upload (TextureOptions::deferUpload) not yet finished.
    bool uploadPending() const { return _uploadPending; }
    /// Rows of the pixels already sent by uploadStep.
    int uploadedRows() const { return _uploadedRows; }
    /// Sends the next rows of a deferred upload to the current renderer, about `maxBytes` of them
    /// (at least one row); once all are up, each further step makes one of the renderer's warm-up
    /// draws (Renderer::warmUpDraws). Returns true once the whole texture is up and warmed (or when
    /// there is nothing to upload).
    bool uploadStep(std::size_t maxBytes);
    /// Warm-up draws still to make after a finished stepped upload.
    int warmUpsLeft() const { return _warmUps - _warmUpsDone; }

private:
    /// Sets up the warm-up draws after the last rows; true when there are none to make.
    bool startWarmUps(Renderer& renderer);
    /// Keeps the process's texture bytes (ResourceCounters) up to date with this texture's size.
    void count();

    SurfacePtr _pixels;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    float _scale = 1;
    bool _smoothing = true;
    bool _keepPixels = false;
    bool _renderTarget = false;
    void* _native = nullptr;
    Renderer* _owner = nullptr;
    long long _countedBytes = 0;
    bool _uploadPending = false;
    int _uploadedRows = 0;
    int _warmUps = 0;
    int _warmUpsDone = 0;
};

}  // namespace engine
