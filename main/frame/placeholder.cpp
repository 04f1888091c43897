int zzFramePlaceholder() { return 0; }
