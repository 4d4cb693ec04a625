ruvo_add_bench(Codec LIBS net OpenSSL::Crypto)
