#pragma once

#include <cstdint>
#include <cstring>

// A machine on the network, 10 bytes in the byte order of the IPX header: network[4], node[6]. All
// ten bytes 0xFF is the broadcast address; a network of four zero bytes is the local network.
struct IpxAddress {
    uint8_t network[4];
    uint8_t node[6];

    // The broadcast address.
    IpxAddress() {
        std::memset(network, 0xFF, sizeof network);
        std::memset(node, 0xFF, sizeof node);
    }
    IpxAddress(const uint8_t network_bytes[4], const uint8_t node_bytes[6]) {
        std::memcpy(network, network_bytes, sizeof network);
        std::memcpy(node, node_bytes, sizeof node);
    }

    // The source (network at 18, node at 22) of a 30-byte IPX header.
    static IpxAddress FromHeader(const uint8_t* header) { return IpxAddress(header + 18, header + 22); }
    // Into the destination (network at 6, node at 10) of an IPX header.
    void ToHeader(uint8_t* header) const {
        std::memcpy(header + 6, network, sizeof network);
        std::memcpy(header + 10, node, sizeof node);
    }
    void GetParts(uint8_t network_out[4], uint8_t node_out[6]) const {
        std::memcpy(network_out, network, sizeof network);
        std::memcpy(node_out, node, sizeof node);
    }
    static IpxAddress Read(const uint8_t* bytes) { return IpxAddress(bytes, bytes + 4); }
    void Write(uint8_t* bytes) const {
        std::memcpy(bytes, network, sizeof network);
        std::memcpy(bytes + 4, node, sizeof node);
    }

    bool IsBroadcast() const {
        for (uint8_t b : network) {
            if (b != 0xFF) return false;
        }
        for (uint8_t b : node) {
            if (b != 0xFF) return false;
        }
        return true;
    }
    bool NetworkIsZero() const {
        return network[0] == 0 && network[1] == 0 && network[2] == 0 && network[3] == 0;
    }

    // Nodes equal and, only when both networks are non-zero, networks equal: a zero network matches
    // every network.
    bool Equals(const IpxAddress& other) const {
        if (std::memcmp(node, other.node, sizeof node) != 0) return false;
        if (NetworkIsZero() || other.NetworkIsZero()) return true;
        return std::memcmp(network, other.network, sizeof network) == 0;
    }
    bool Differs(const IpxAddress& other) const { return !Equals(other); }
};

static_assert(sizeof(IpxAddress) == 10);
