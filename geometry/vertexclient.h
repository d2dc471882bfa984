#ifndef GEOMETRY_VERTEXCLIENT_H
#define GEOMETRY_VERTEXCLIENT_H

#include <iosfwd>
#include <string>
#include <utility>

#include "geometry/geometryinstantiate.h"
#include "geometry/vertexserver.h"

// Polymorphic root of every shape: one counted reference to a vertex server, shared
// on copy and assignment; a private copy is made only by detach().
template <class T>
class VertexClient
{
public:
    VertexClient() : server_(nullptr) {}
    VertexClient(int space, int size, int capacity, int growth);
    VertexClient(const VertexClient<T>& other);

    virtual VertexClient<T>& operator=(const VertexClient<T>& other);
    virtual void assign(const VertexClient<T>& other);
    virtual ~VertexClient();
    virtual void detach();

    void setServer(VertexServer<T>& server);
    VertexServer<T>* getServer() { return server_; }
    const VertexServer<T>* getServer() const { return server_; }

    void print(const std::string& title, std::ostream& os) const;

protected:
    // Drops the reference on the server, which may delete it.
    void releaseServer();
    // Exchanges the servers of the two clients; no reference count changes.
    void swapServer(VertexClient<T>& other) noexcept { std::swap(server_, other.server_); }

private:
    VertexServer<T>* server_;
};

GEOMETRY_EXTERN_TEMPLATE(VertexClient)

#endif
