/*
 * Keeps the reference count of a shared vertex server in step with the clients that point to it.
 * Construction, assignment and setServer() add a reference, releaseServer() gives one back, and
 * detach() exchanges a shared server for a copy that this client alone holds.
 */
#include "geometry/vertexclient.h"

#include <memory>
#include <ostream>

template <class T>
VertexClient<T>::VertexClient(int space, int size, int capacity, int growth)
    : server_(new VertexServer<T>(space, size, capacity, growth))
{
    // A server is made with a count of 0, so its creator must count itself.
    server_->ref();
}

template <class T>
VertexClient<T>::VertexClient(const VertexClient<T>& other) : server_(other.server_)
{
    if (server_) server_->ref();
}

template <class T>
VertexClient<T>& VertexClient<T>::operator=(const VertexClient<T>& other)
{
    assign(other);
    return *this;
}

template <class T>
void VertexClient<T>::assign(const VertexClient<T>& other)
{
    if (this == &other) return;
    if (other.server_)
        setServer(*other.server_);
    else
        releaseServer();
}

template <class T>
VertexClient<T>::~VertexClient()
{
    releaseServer();
}

template <class T>
void VertexClient<T>::releaseServer()
{
    // The pointer is cleared before the release, because that may delete the server.
    VertexServer<T>* server = server_;
    server_ = nullptr;
    if (server) server->deref();
}

template <class T>
void VertexClient<T>::setServer(VertexServer<T>& server)
{
    if (&server == server_) return;
    // Take the new reference first: releasing the old server may not delete the new one.
    server.ref();
    releaseServer();
    server_ = &server;
}

template <class T>
void VertexClient<T>::detach()
{
    if (!server_ || server_->getRefs() <= 1) return;
    // The shared server is held by another client too: it stays alive for the copy.
    auto copy = std::make_unique<VertexServer<T>>(*server_);
    // The count was at least 2, so this release cannot delete the server.
    server_->deref();
    server_ = copy.release();
    server_->ref();
}

template <class T>
void VertexClient<T>::print(const std::string& title, std::ostream& os) const
{
    if (!title.empty()) os << title << std::endl;
    if (server_)
        server_->print(" Server:", os);
    else
        os << " Server: (nil)" << std::endl;
}

GEOMETRY_INSTANTIATE(VertexClient)
