ruvo_add_fuzz(DealRecords LIBS rules)
